#!/usr/bin/perl
# Finds string and character literals that hold the escape \e or \E. The GNU compiler
# takes it for the character ESC without a warning, so a Windows path written with one
# backslash before an "E" ("\Emailserver.exe") silently names another file.
#   check_escapes.pl DIR...   exit 0 when there is none, 1 with a line per literal
use strict;
use warnings;
use File::Find;

my $found = 0;
find({no_chdir => 1, wanted => sub {
    return unless -f $_ && /\.(?:cpp|h)$/;
    my $file = $_;
    open(my $fh, '<', $file) or return;
    while (my $line = <$fh>) {
        next if $line =~ m{^\s*//};
        while ($line =~ /(["'])((?:(?!\1)[^\\\n]|\\.)*)\1/g) {
            my $literal = $2;
            while ($literal =~ /\\(.)/g) {
                next unless $1 eq 'e' || $1 eq 'E';
                print "$file:$.: escape \\$1 in $literal\n";
                $found = 1;
            }
        }
    }
}}, @ARGV);
exit $found;

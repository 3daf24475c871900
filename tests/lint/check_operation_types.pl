#!/usr/bin/perl
# Finds operation types (1 to 37) written as integer literals outside the type table
# (src/question/OperationTypes.cpp): a comparison of a type with a number
# ("type == 19", "10 != operationtype") or a case label of a switch on a type
# ("switch (opType) { case 26: ..."). What depends on the operation type is a column
# of the table; code asks the column instead of naming the types.
#   check_operation_types.pl DIR...   exit 0 when there is none, 1 with a line per use
# A type is a variable or member named "type", "opType" or "...OperationType..." in any
# letter case (not "questiontype", which is another number). The desktop's mode
# (sim::OpType()) is no type: for the IP question it holds the step level.
use strict;
use warnings;
use File::Find;

my $table = qr{(?:^|/)src/question/OperationTypes\.cpp$};
my $typeName = qr{(?<![\w.])(?:[\w]*(?:->|\.))*(?:type|optype|\w*operation_?type\w*)(?![\w(])}i;
my $number = qr{(?<![\w.])(\d+)(?![\w.])};

# The source without comments and with empty string and character literals, so that
# numbers in texts and comments do not count; line breaks are kept.
sub codeOnly {
    my ($text) = @_;
    $text =~ s{
        (//[^\n]*)                              # line comment
      | (/\*.*?\*/)                             # block comment
      | ("(?:[^"\\\n]|\\.)*")                   # string literal
      | ('(?:[^'\\\n]|\\.)*')                   # character literal
    }{
        my $m = $&;
        defined $3 ? '""' : defined $4 ? "' '" : ($m =~ tr/\n//) ? "\n" x ($m =~ tr/\n//) : ' '
    }gsex;
    return $text;
}

sub isType { my ($n) = @_; return $n >= 1 && $n <= 37; }

my $found = 0;
sub report {
    my ($file, $text, $pos, $what) = @_;
    my $line = 1 + (substr($text, 0, $pos) =~ tr/\n//);
    print "$file:$line: operation type $what outside the type table\n";
    $found = 1;
}

find({no_chdir => 1, wanted => sub {
    return unless -f $_ && /\.(?:cpp|h)$/;
    my $file = $_;
    return if $file =~ $table;
    open(my $fh, '<', $file) or return;
    local $/;
    my $text = codeOnly(<$fh>);
    close $fh;

    while ($text =~ /$typeName\s*(?:==|!=)\s*$number/g) {
        report($file, $text, $-[0], $1) if isType($1);
    }
    while ($text =~ /$number\s*(?:==|!=)\s*$typeName/g) {
        report($file, $text, $-[0], $1) if isType($1);
    }
    # The case labels of a switch on a type, up to the switch's closing brace (the
    # labels of a nested switch on something else are skipped).
    while ($text =~ /\bswitch\s*\(\s*$typeName\s*\)\s*\{/g) {
        my $start = pos($text);
        my $depth = 1;
        my $i = $start;
        while ($depth > 0 && $i < length($text)) {
            my $c = substr($text, $i++, 1);
            $depth++ if $c eq '{';
            $depth-- if $c eq '}';
        }
        my $body = substr($text, $start, $i - $start);
        $body =~ s/\bswitch\s*\((?:[^()]|\([^()]*\))*\)\s*\{(?:[^{}]|\{[^{}]*\})*\}//g;
        while ($body =~ /\bcase\s+$number\s*:/g) {
            report($file, $text, $start + $-[0], "case $1") if isType($1);
        }
        pos($text) = $start;
    }
}}, @ARGV);
exit $found;

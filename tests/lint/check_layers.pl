#!/usr/bin/perl
# Checks the includes of every source folder against the layers it may use.
#   check_layers.pl TABLE SOURCE_DIR QT_INCLUDE_DIR
# TABLE is written by the build (tests/lint/CMakeLists.txt) from the link dependencies
# of the targets each folder builds, one folder a line:
#   <folder> <prefixes,...> <Qt modules,...> <flags,...>
# ("-" for an empty list). Flags: "posix" for the one folder that may include POSIX
# and Linux headers, "core" for a folder below the simulated windows (no widgets).
# A quoted or angled include whose first component is a folder of src/ must be one of
# the folder's prefixes; a Qt header must come from a module the folder links.
# Exit 0 when everything is in its place, 1 with a line per include out of place.
use strict;
use warnings;
use File::Find;

my ($table, $root, $qtInclude) = @ARGV;
die "usage: $0 TABLE SOURCE_DIR QT_INCLUDE_DIR\n" unless defined $qtInclude;

# The Qt headers by name: "QWidget" => "Widgets".
my %qtModuleOf;
opendir(my $qd, $qtInclude) or die "cannot read $qtInclude\n";
for my $dir (grep { /^Qt[A-Za-z]+$/ && -d "$qtInclude/$_" } readdir($qd)) {
    (my $module = $dir) =~ s/^Qt//;
    opendir(my $md, "$qtInclude/$dir") or next;
    for my $h (grep { /^Q[A-Za-z]+$/ } readdir($md)) {
        $qtModuleOf{$h} //= $module;
    }
}
# The module header itself (<QtWidgets>), where no header of that name exists.
for my $m (values %qtModuleOf) { $qtModuleOf{"Qt$m"} //= $m; }
my %widgetModule = map { $_ => 1 } qw(Widgets OpenGLWidgets PrintSupport);

# POSIX and Linux headers (the C and C++ standard headers are not among them).
my $posix = qr{^(?:sys|linux|asm|netinet|arpa|net|bits)/|^(?:unistd|fcntl|dirent|pwd|grp|poll|dlfcn|spawn
               |termios|pthread|netdb|syslog|sched|semaphore|mqueue|utime|glob|fnmatch|wordexp
               |execinfo|link|elf|ifaddrs|libgen|strings|utmp|paths|mntent|err|malloc)\.h$}x;

my (%rules, @folders);
open(my $tf, '<', $table) or die "cannot read $table\n";
while (<$tf>) {
    next if /^\s*(#|$)/;
    my ($folder, $prefixes, $modules, $flags) = split;
    my %r = (prefixes => {}, modules => {}, flags => {});
    $r{prefixes}{$_} = 1 for grep { $_ ne '-' } split(/,/, $prefixes);
    $r{modules}{$_} = 1 for grep { $_ ne '-' } split(/,/, $modules);
    $r{flags}{$_} = 1 for grep { $_ ne '-' } split(/,/, $flags // '-');
    $rules{$folder} = \%r;
    push @folders, $folder;
}
die "empty table $table\n" unless @folders;
# The folders of src/, which are the include prefixes of the project.
my %layer = map { m{^src/(.+)$} ? ($1 => 1) : () } @folders;

my $found = 0;
sub complain {
    my ($file, $line, $what) = @_;
    print "$file:$line: $what\n";
    $found = 1;
}

for my $folder (@folders) {
    my $r = $rules{$folder};
    find({no_chdir => 1, wanted => sub {
        return unless -f $_ && /\.(?:cpp|h|hpp|cc)$/;
        my $file = $_;
        (my $shown = $file) =~ s{^\Q$root\E/}{};
        open(my $fh, '<', $file) or return;
        while (my $line = <$fh>) {
            next unless $line =~ /^\s*#\s*include\s*(["<])([^">]+)[">]/;
            my ($quote, $inc) = ($1, $2);
            my ($first) = $inc =~ m{^([^/]+)/};
            if (defined $first && $layer{$first}) {
                complain($shown, $., "$folder may not include $inc (it may include: "
                         . join(' ', sort keys %{$r->{prefixes}}) . ")")
                    unless $r->{prefixes}{$first};
                next;
            }
            if ($inc =~ $posix && !$r->{flags}{posix} && $folder =~ m{^src/}) {
                complain($shown, $., "POSIX header $inc above src/platform (a platform function speaks Windows)");
                next;
            }
            next unless $quote eq '<';
            my $module = $inc =~ m{^Qt([A-Za-z]+)/} ? $1 : $qtModuleOf{$inc};
            next unless defined $module;
            if ($widgetModule{$module} && $r->{flags}{core}) {
                complain($shown, $., "widget header $inc below the simulated windows "
                         . "(core code shows windows through the prompt interface)");
            } elsif (!$r->{modules}{$module}) {
                complain($shown, $., "$folder includes $inc of Qt $module, which its targets do not link");
            }
        }
    }}, "$root/$folder");
}
exit $found;

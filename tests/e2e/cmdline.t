# Command line: usage, help, version, option errors, -W forms and modes.

=== no arguments: usage on stderr, status 1
--- args

--- stderr < usage.txt
--- status
1

=== --help: usage on stdout
--- args
--help
--- stdout < usage.txt
--- status
0

=== -h takes an argument in its short form
--- args
-h x
--- stdout < usage.txt
--- status
0

=== -h alone is a missing argument
--- args
-h
--- stderr re -n
tesk: option requires an argument -- h\nUsage: tesk .*\n
--- status
1

=== --version
--- args
--version
--- stdout -n
TAV Awk 4.1.0, API: 1.0
Copyright (C) The tesk developers.

This program is free software: you may run, study, change and share it
under the terms of the licence that comes with it.

This program is distributed in the hope that it will be useful,
but WITHOUT ANY WARRANTY; without even the implied warranty of
MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.

--- status
0

=== -V with a program still prints only the version
--- args
-V 'BEGIN { x = 1 }'
--- stdout re -n
TAV Awk 4\.1\.0, API: 1\.0\nCopyright .*
--- status
0

=== -W version
--- args
-W version
--- stdout re -n
TAV Awk 4\.1\.0, API: 1\.0\nCopyright .*
--- status
0

=== -Wversion in one element
--- args
-Wversion
--- stdout re -n
TAV Awk 4\.1\.0, API: 1\.0\nCopyright .*
--- status
0

=== --copyright
--- args
--copyright
--- stdout -n
Copyright (C) The tesk developers.

This program is free software: you may run, study, change and share it
under the terms of the licence that comes with it.

This program is distributed in the hope that it will be useful,
but WITHOUT ANY WARRANTY; without even the implied warranty of
MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.

--- status
0

=== -C before other options exits at once
--- args
-C --zap
--- stdout re -n
Copyright .*
--- status
0

=== -W with an unknown name is ignored
--- args
-W zap --version
--- stdout re -n
TAV Awk 4\.1\.0, API: 1\.0\nCopyright .*
--- stderr re -n
.*/tesk: option `-W zap' unrecognized, ignored

--- status
0

=== -Wzap in one element is ignored
--- args
-Wzap -V
--- stdout re -n
TAV Awk 4\.1\.0, API: 1\.0\nCopyright .*
--- stderr re -n
.*/tesk: option `-W zap' unrecognized, ignored

--- status
0

=== unknown long option before the program text
--- args
--zap 'BEGIN { }'
--- stderr re -n
Usage: tesk .*\n
--- status
1

=== unknown short option before the program text
--- args
-Z 'BEGIN { }'
--- stderr re -n
Usage: tesk .*\n
--- status
1

=== -Y counts as unknown
--- args
-Y 'BEGIN { }'
--- stderr re -n
Usage: tesk .*\n
--- status
1

=== an unknown option after an ignored -W form stops reading
--- args
-W zap -Z
--- stderr re -n
.*/tesk: option `-W zap' unrecognized, ignored\nUsage: tesk .*\n
--- status
1

=== -f without its argument
--- args
-f
--- stderr re -n
tesk: option requires an argument -- f\nUsage: tesk .*\n
--- status
1

=== --file without its argument
--- args
--file
--- stderr re -n
tesk: option requires an argument -- f\nUsage: tesk .*\n
--- status
1

=== -v without its argument
--- args
-v
--- stderr re -n
tesk: option requires an argument -- v\nUsage: tesk .*\n
--- status
1

=== -F without its argument
--- args
-F
--- stderr re -n
tesk: option requires an argument -- F\nUsage: tesk .*\n
--- status
1

=== -e without its argument
--- args
-e
--- stderr re -n
tesk: option requires an argument -- e\nUsage: tesk .*\n
--- status
1

=== --exec without its argument
--- args
--exec
--- stderr re -n
tesk: option requires an argument -- E\nUsage: tesk .*\n
--- status
1

=== -i without its argument
--- args
-i
--- stderr re -n
tesk: option requires an argument -- i\nUsage: tesk .*\n
--- status
1

=== --load without its argument
--- args
--load
--- stderr re -n
tesk: option requires an argument -- l\nUsage: tesk .*\n
--- status
1

=== -L without its argument
--- args
-L
--- stderr re -n
tesk: option requires an argument -- L\nUsage: tesk .*\n
--- status
1

=== -W without a name
--- args
-W
--- stderr re -n
tesk: option requires an argument -- W\nUsage: tesk .*\n
--- status
1

=== missing argument is reported after the earlier options
--- args
-c -b -v
--- stderr re -n
tesk: option requires an argument -- v\nUsage: tesk .*\n
--- status
1

=== long option that takes no argument given one
--- args
--version=2 'BEGIN { }'
--- stderr re -n
Usage: tesk .*\n
--- status
1

=== empty -e is ignored with a warning
--- args
-e ''
--- stderr re -n
tesk: warning: empty argument to `-e/--source' ignored\nUsage: tesk .*\n
--- status
1

=== --nostalgia
--- args
--nostalgia 'BEGIN { }'
--- stderr -n
awk: bailing out near line 1

--- status
-6

=== -W nostalgia
--- args
-W nostalgia
--- stderr -n
awk: bailing out near line 1

--- status
-6

=== an include file alone is not program text
--- args
-i inc.awk
--- file inc.awk
BEGIN { }
--- stderr re -n
Usage: tesk .*\n
--- status
1

=== with an include file the operand is the program
--- args
-i inc.awk 'BEGIN { exit 3 }'
--- file inc.awk
function f() { }
--- status
3

=== a BEGIN-only program runs and exits 0
--- args
'BEGIN { }'
--- status
0

=== --posix overrides --traditional
--- args
--posix --traditional 'BEGIN { }'
--- stderr -n
tesk: warning: `--posix' overrides `--traditional'

--- status
0

=== --posix overrides -b
--- args
-P -b 'BEGIN { }'
--- stderr -n
tesk: warning: `--posix' overrides `--characters-as-bytes'

--- status
0

=== traditional mode overrides --non-decimal-data
--- args
-c -n 'BEGIN { }'
--- stderr -n
tesk: warning: `--posix'/`--traditional' overrides `--non-decimal-data'

--- status
0

=== POSIXLY_CORRECT turns on POSIX mode
--- args
-c -n 'BEGIN { }'
--- env
POSIXLY_CORRECT=1
--- stderr -n
tesk: warning: `--posix' overrides `--traditional'
tesk: warning: `--posix'/`--traditional' overrides `--non-decimal-data'

--- status
0

=== POSIX mode: an unknown long option is reported by the option parser and ignored
--- args
--posix --zap 'BEGIN { exit 4 }'
--- stderr re -n
.*/tesk: unrecognized option '--zap'\n
--- status
4

=== POSIX mode: an unknown option letter is a usage error
--- args
--posix -Z 'BEGIN { }'
--- stderr re -n
.*/tesk: invalid option -- 'Z'\nUsage: tesk .*\n
--- status
1

=== a fatal error names the command-line source
--- args
'BEGIN { x = 1 / 0 }'
--- stderr -n
tesk: cmd. line:1: fatal: division by zero attempted

--- status
2

=== --lint=fatal ends the run at the first lint message
--- args
--lint=fatal '# only a comment'
--- stderr re -n
tesk: (cmd\. line:1: )?fatal: no program text at all!\n
--- status
2

=== an unknown option after -f becomes an operand
--- args
-f prog.awk --zap x
--- file prog.awk
BEGIN { print ARGC, ARGV[1], ARGV[2] }
--- stdout -n
3 --zap x

--- status
0

=== after -E every word is an operand
--- args
-E prog.awk -v x=1
--- file prog.awk
BEGIN { print ARGC, ARGV[1], ARGV[2] }
--- stdout -n
3 -v x=1

--- status
0

=== -v and -F take effect in command-line order
--- args
-F: -v FS=, 'BEGIN { print FS }'
--- stdout -n
,

--- status
0

=== -f with blanks before an attached name
--- args
'-f  prog.awk'
--- file prog.awk
BEGIN { print "ok" }
--- stdout -n
ok

--- status
0

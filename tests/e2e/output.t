# Output redirections end to end: files with > and >>, pipes, the
# standard stream names, close and its answers, fflush, system and the
# order in which buffered output meets a child's output, write failures,
# and the refusals of sandbox mode.
=== print > file twice truncates the file once
--- file o
old
--- args
'function dump(f,  l) { while ((getline l < f) > 0) print f ": " l; close(f) }
BEGIN { print "a" > "o"; print "b" > "o"; close("o"); dump("o") }'
--- stdout
o: a
o: b
=== print >> file appends to what the file held
--- file o
old
--- args
'function dump(f,  l) { while ((getline l < f) > 0) print f ": " l; close(f) }
BEGIN { print "new" >> "o"; print "newer" >> "o"; close("o"); dump("o") }'
--- stdout
o: old
o: new
o: newer
=== close then print > file truncates it again
--- args
'function dump(f,  l) { while ((getline l < f) > 0) print f ": " l; close(f) }
BEGIN { print "a" > "o"; close("o"); print "b" > "o"; close("o"); dump("o") }'
--- stdout
o: b
=== > and >> on one name share one stream, with a lint warning
--- args
--lint 'function dump(f,  l) { while ((getline l < f) > 0) print f ": " l; close(f) }
BEGIN { print "a" > "o"; print "b" >> "o"; close("o"); dump("o") }'
--- stdout
o: a
o: b
--- stderr
tesk: cmd. line:2: warning: unnecessary mixing of `>' and `>>' for file `o'
=== a file name built from an expression is one redirection per text
--- args
'function dump(f,  l) { while ((getline l < f) > 0) print f ": " l; close(f) }
BEGIN { for (i = 1; i <= 4; i++) print i > ("f" (i % 2)); close("f0"); close("f1"); dump("f0"); dump("f1") }'
--- stdout
f0: 2
f0: 4
f1: 1
f1: 3
=== OFS and ORS go to the redirection too
--- args
'function dump(f,  l) { while ((getline l < f) > 0) print f ": " l; close(f) }
BEGIN { OFS = "-"; ORS = "|\n"; print "a", "b" > "o"; ORS = "\n"; close("o"); dump("o") }'
--- stdout
o: a-b|
=== print without expressions writes the record to the redirection
--- args
'{ print > "o" } END { close("o"); while ((getline l < "o") > 0) print "got " l }'
--- stdin
r1
r2
--- stdout
got r1
got r2
=== more output files than descriptors keep all their data
--- file prog
BEGIN {
	for (i = 1; i <= 30; i++) print "x" i > ("f" i)
	for (i = 1; i <= 30; i++) print "y" i > ("f" i)
	for (i = 1; i <= 30; i++) close("f" i)
	for (i = 1; i <= 30; i++)
		while ((getline l < ("f" i)) > 0) { n++; if (l != ((n % 2) ? "x" : "y") i) print "wrong", i, l }
	print n
}
--- args
'BEGIN { system("ulimit -n 16; exec \"$(readlink /proc/$PPID/exe)\" -f prog") }'
--- stdout
60
=== files reopened after multiplexing give no lint warning about mixing > and >>
--- file prog
BEGIN {
	for (i = 1; i <= 30; i++) print "x" > ("f" i)
	for (i = 1; i <= 30; i++) print "y" > ("f" i)
	for (i = 1; i <= 30; i++) close("f" i)
	while ((getline l < "f1") > 0) print l
	close("f1")
}
--- args
'BEGIN { system("ulimit -n 16; exec \"$(readlink /proc/$PPID/exe)\" --lint -f prog") }'
--- stdout
x
y
--- stderr
tesk: prog:2: warning: reached system limit for open files: starting to multiplex file descriptors
=== an empty redirection text is fatal
--- args
'BEGIN { print "x" > "" }'
--- stderr
tesk: cmd. line:1: fatal: expression for `>' redirection has null string value
--- status
2
=== a directory cannot be written to
--- args
'BEGIN { print "x" > "." }'
--- stderr
tesk: cmd. line:1: fatal: can't redirect to `.' (Is a directory)
--- status
2
=== lint flags a numeric redirection text that may be a truth value
--- args
--lint 'BEGIN { print "x" > 1; close(1) }'
--- stderr
tesk: cmd. line:1: warning: expression in `>' redirection only has numeric value
tesk: cmd. line:1: warning: filename `1' for `>' redirection may be result of logical expression
=== one command text is one pipe, its output comes at the exit
--- args
'BEGIN { print "first"; print "1" | "sort -r"; print "2" | "sort -r"; print "last" }'
--- stdout
first
2
1
last
=== close of a pipe lets its output come before later output
--- args
'BEGIN { print "b" | "sort"; print "a" | "sort"; close("sort"); print "after" }'
--- stdout
a
b
after
=== output to files is flushed before a pipe starts
--- args
'BEGIN { print "x" > "f"; print "y" | "cat f -" }'
--- stdout
x
y
=== /dev/stdout and /dev/stderr write to the standard streams
--- args
'BEGIN { print "out" > "/dev/stdout"; print "err" > "/dev/stderr"; print "fd" > "/dev/fd/2" }'
--- stdout
out
--- stderr
err
fd
=== close of /dev/stdout answers 0 and leaves standard output open
--- args
'BEGIN { print "a" > "/dev/stdout"; r = close("/dev/stdout"); print "b" > "/dev/stdout"; print r }'
--- stdout
a
b
0
=== output to /dev/stdout keeps its place among plain prints
--- args
'BEGIN { print "1"; print "2" > "/dev/stdout"; print "3"; print "4" >> "/dev/stdout" }'
--- stdout
1
2
3
4
=== close answers 0 for a file and the raw wait status for a pipe
--- args
'BEGIN {
	print "x" > "f"; print close("f")
	print "x" | "cat >/dev/null"; print close("cat >/dev/null")
	print "x" | "cat >/dev/null; exit 1"; print close("cat >/dev/null; exit 1")
	"exit 2" | getline; print close("exit 2")
}'
--- stdout
0
0
256
512
=== close of a name never opened answers -1 and sets ERRNO
--- args
'BEGIN { print close("nothing"); print ERRNO }'
--- stdout
-1
close of redirection that was never opened
=== close of a name never opened leaves ERRNO alone under --traditional
--- args
--traditional 'BEGIN { print close("nothing"); print "[" ERRNO "]" }'
--- stdout
-1
[]
=== lint names a close of a name never opened
--- args
--lint 'BEGIN { close("nothing") }'
--- stderr
tesk: cmd. line:1: warning: close: `nothing' is not an open file, pipe or co-process
=== close of a failing pipe answers 0 under --posix
--- args
--posix 'BEGIN { print "x" | "cat >/dev/null; exit 1"; print close("cat >/dev/null; exit 1") }'
--- stdout
0
=== close with a second argument other than to or from is fatal
--- args
'BEGIN { print "x" > "f"; close("f", "both") }'
--- stderr
tesk: cmd. line:1: fatal: close: second argument must be `to' or `from'
--- status
2
=== close(file, "to") warns under lint and closes the whole file
--- args
--lint 'BEGIN { print "a" > "f"; close("f", "TO"); print "b" > "f"; close("f"); while ((getline l < "f") > 0) print l; close("f") }'
--- stdout
b
--- stderr
tesk: cmd. line:1: warning: close: second argument is a tesk extension
tesk: cmd. line:1: warning: close: redirection `f' not opened with `|&', second argument ignored
=== lint names each redirection left open at the exit
--- args
--lint 'BEGIN { print "x" > "f"; print "y" | "cat" }'
--- stdout
y
--- stderr
tesk: warning: no explicit close of pipe `cat' provided
tesk: warning: no explicit close of file `f' provided
=== fflush of a file makes its data visible to a reader
--- args
'BEGIN { print "x" > "f"; r = fflush("f"); getline l < "f"; print r, l }'
--- stdout
0 x
=== fflush() and fflush("") flush every output
--- args
'BEGIN {
	print "x" > "f"; print "y" > "g"; r1 = fflush(); getline a < "f"; getline b < "g"
	print "z" > "h"; r2 = fflush(""); getline c < "h"
	print r1, r2, a, b, c
}'
--- stdout
0 0 x y z
=== fflush of an output pipe and of the standard stream names answers 0
--- args
'BEGIN { print "p" | "cat"; r = fflush("cat"); close("cat"); print r, fflush("/dev/stdout"), fflush("/dev/stderr") }'
--- stdout
p
0 0 0
=== fflush of a name that is not open warns and answers -1
--- args
'BEGIN { print fflush("nope") }'
--- stdout
-1
--- stderr
tesk: cmd. line:1: warning: fflush: `nope' is not an open file, pipe or co-process
=== fflush of an input file or pipe warns and answers -1
--- file f
x
--- args
'BEGIN { getline l < "f"; "echo y" | getline m; print fflush("f"), fflush("echo y") }'
--- stdout
-1 -1
--- stderr
tesk: cmd. line:1: warning: fflush: cannot flush: file `f' opened for reading, not writing
tesk: cmd. line:1: warning: fflush: cannot flush: pipe `echo y' opened for reading, not writing
=== a failed flush answers -1; fflush() also warns
--- args
'BEGIN { print "x" > "/dev/full"; print fflush("/dev/full"); print "x" > "/dev/full"; print fflush() }'
--- stdout
-1
-1
--- stderr
tesk: cmd. line:1: warning: file flush of `/dev/full' failed (No space left on device).
=== a write that fails is fatal and names the redirection
--- args
'BEGIN { s = "x"; for (i = 0; i < 13; i++) s = s s; print s > "/dev/full" }'
--- stderr
tesk: cmd. line:1: fatal: print to "/dev/full" failed (No space left on device)
--- status
2
=== close of a file whose buffered data cannot be written answers -1 with ERRNO
--- args
'BEGIN { print "x" > "/dev/full"; print close("/dev/full"); print ERRNO }'
--- stdout
-1
No space left on device
=== buffered data that cannot be written at the exit warns and sets status 1
--- args
'BEGIN { print "x" > "/dev/full"; printf "y" >> "/dev/full"; print "z" }'
--- stdout
z
--- stderr
tesk: warning: file flush of `/dev/full' failed (No space left on device).
--- status
1
=== data lost at the exit keeps the status an exit statement gave
--- args
'BEGIN { print "x" > "/dev/full"; exit 3 }'
--- stderr
tesk: warning: file flush of `/dev/full' failed (No space left on device).
--- status
3
=== data lost at the exit is reported beside the lint warning about the open file
--- args
--lint 'BEGIN { print "x" > "/dev/full"; print "y" > "f" }'
--- stderr
tesk: warning: no explicit close of file `f' provided
tesk: warning: file flush of `/dev/full' failed (No space left on device).
tesk: warning: no explicit close of file `/dev/full' provided
--- status
1
=== system answers the exit status of the command
--- args
'BEGIN { print system("exit 3"); print system("true"); print system("") }'
--- stdout
3
0
0
=== system of a command killed by a signal answers 0
--- args
'BEGIN { print system("kill -9 $$") }'
--- stdout
0
=== system flushes standard output and files before the command runs
--- args
'BEGIN { print "a"; system("echo b"); print "c" > "f"; system("cat f"); print "d" }'
--- stdout
a
b
c
d
=== system lets the command write in its place among the prints
--- args
'{ print "line " $0; system("echo cmd " $0) }'
--- stdin
1
2
--- stdout
line 1
cmd 1
line 2
cmd 2
=== lint flags a number given to system
--- args
--lint 'BEGIN { r = system(17 - 17); print (r != 0) }'
--- stdout
1
--- stderr re -n
tesk: cmd\. line:1: warning: system: received non-string argument
.+
=== sandbox mode refuses system
--- args
-S 'BEGIN { print "before"; system("echo hi") }'
--- stdout
before
--- stderr
tesk: cmd. line:1: fatal: 'system' function not allowed in sandbox mode
--- status
2
=== sandbox mode refuses print to a file
--- args
--sandbox 'BEGIN { print "x" > "f" }'
--- stderr
tesk: cmd. line:1: fatal: redirection not allowed in sandbox mode
--- status
2
=== sandbox mode refuses appending, even to /dev/stdout
--- args
-S 'BEGIN { print "x" >> "/dev/stdout" }'
--- stderr
tesk: cmd. line:1: fatal: redirection not allowed in sandbox mode
--- status
2
=== sandbox mode refuses an output pipe
--- args
-S 'BEGIN { print "x" | "cat" }'
--- stderr
tesk: cmd. line:1: fatal: redirection not allowed in sandbox mode
--- status
2
=== sandbox mode refuses a co-process
--- args
-S 'BEGIN { print "x" |& "cat" }'
--- stderr
tesk: cmd. line:1: fatal: redirection not allowed in sandbox mode
--- status
2
=== sandbox mode refuses getline from a file
--- file f
x
--- args
-S 'BEGIN { getline l < "f" }'
--- stderr
tesk: cmd. line:1: fatal: redirection not allowed in sandbox mode
--- status
2
=== sandbox mode refuses getline from a command
--- args
-S 'BEGIN { "echo hi" | getline }'
--- stderr
tesk: cmd. line:1: fatal: redirection not allowed in sandbox mode
--- status
2
=== sandbox mode still reads the input files and prints
--- file in
a
--- args
-S '{ print "got " $0; fflush(); print close("x") }' in
--- stdout
got a
-1

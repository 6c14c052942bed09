=== command lists: the newest item by default, silent, a resuming command, retyping; refusals
--- args
-Dcmds.txt -f prog.awk in.txt
--- file prog.awk
{
	n++
	s = s $1
}
END { print n, s }
--- file in.txt
a
b
c
--- file cmds.txt
commands
silent
break 2
watch s
commands 1
commands 2
end
commands
silent
print s
continue
end
commands 1
print n
end
commands 1
print $0
printf "n=%d\n", n
end
commands 7
info break
info watch
run
c
delete 1
c
--- stdout
error: no breakpoint/watchpoint has been set yet
error: `silent' valid only in command `commands'
Breakpoint 1 set at file `prog.awk', line 2
Watchpoint 2: s
error: Can't use command `commands' for breakpoint/watchpoint commands
error: invalid breakpoint/watchpoint number
Number  Disp  Enabled  Location

1       keep  yes      file prog.awk, line #2
	commands:
	print $0
	printf "n=%d\n", n
Watch variables:

2:	s
	commands:
	silent
	print s
	continue
Starting program: 
Stopping in Rule ...
Breakpoint 1, main() at `prog.awk':2
2       	n++
$0 = "a"
n=0
Breakpoint 1, main() at `prog.awk':2
2       	n++
$0 = "b"
n=1
s = "a"
s = "ab"
s = "abc"
3 abc
Program exited normally with exit value: 0

=== printf writes to the debugger's stream, not the program's output file; argument errors; a bad format is caught; outfile back to /dev/stdout
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN {
	x = 5
	a["k"]["m"] = 1
	a["s"] = "str"
	print "to the file"
	print "to stdout"
}
--- file cmds.txt
option outfile=out.txt
break 6
run
printf "%s and %d\n", "lit", x
printf "%s|%s|%s\n", a["s"], a["none"], $1
printf "%s\n", nosuch
printf "%s\n", a
printf "%s\n", a["k"]
printf "%s\n", a["z"]["y"]
printf "%s\n", a["s"]["y"]
printf "%d %d\n", x
printf x
printf "\n"
option outfile=/dev/stdout
eval "getline l < \"out.txt\"; print \"the file has:\", l"
c
--- stdout
Breakpoint 1 set at file `prog.awk', line 6
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, main() at `prog.awk':6
6       	print "to stdout"
lit and 5
str||
no symbol `nosuch' in current context
error: `a' is not a scalar variable
error: attempt to use array `a["k"]' in a scalar context
error: ["z"] not in array `a'
error: attempt to use scalar `a["s"]' as array
5
the file has: to the file
to stdout
Program exited normally with exit value: 0
--- stderr
tesk: prog.awk:6: fatal: not enough arguments to satisfy format string
	`%d %d
'
	    ^ ran out for this one

=== source: a missing file, a file read twice, nested files, and a restart inside one drops the rest of it
--- args
-D -f prog.awk
--- file prog.awk
BEGIN { w = 1; x = 2; y = 3; z = 4 }
--- file s.txt
print y
source s.txt
source t.txt
run
print z
--- file t.txt
print w
--- stdin
source none.txt
run
source s.txt
print x
--- stdout
error: can't open source file `none.txt' for reading (No such file or directory)
Starting program: 
Program exited normally with exit value: 0
y = 3
error: source "s.txt": already sourced.
w = 1
error (s.txt): cannot restart, ignoring rest of the commands
x = 2
--- status
2

=== help lists every command of the table, each with its text
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN { }
--- file cmds.txt
help
help watch
--- stdout re
backtrace:
	backtrace \[N\] - print trace of all or N innermost \(outermost if N < 0\) frames\.
(?:[a-z]+:
	[a-z]+ [^\n]*
){38}watch:
	watch var - set a watchpoint for a variable\.
watch var - set a watchpoint for a variable\.

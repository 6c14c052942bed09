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

=== help lists every command, each with its text; help with a name gives that command's text
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN { }
--- file cmds.txt
help
help watch
--- stdout
backtrace:
	backtrace [N] - print trace of all or N innermost (outermost if N < 0) frames.
break:
	break [[filename:]N|function] - set breakpoint at the specified location.
clear:
	clear [[filename:]N|function] - delete breakpoints previously set.
commands:
	commands [num] - starts a list of commands to be executed at a breakpoint(watchpoint) hit.
condition:
	condition num [expr] - set or clear breakpoint or watchpoint condition.
continue:
	continue [COUNT] - continue program being debugged.
delete:
	delete [breakpoints] [range] - delete specified breakpoints.
disable:
	disable [breakpoints] [range] - disable specified breakpoints.
display:
	display [var] - print value of variable each time the program stops.
down:
	down [N] - move N frames down the stack.
dump:
	dump [filename] - dump instructions to file or stdout.
enable:
	enable [once|del] [breakpoints] [range] - enable specified breakpoints.
end:
	end - end a list of commands or awk statements.
eval:
	eval stmt|[p1, p2, ...] - evaluate awk statement(s).
finish:
	finish - execute until selected stack frame returns.
frame:
	frame [N] - select and print stack frame number N.
help:
	help [command] - print list of commands or explanation of command.
ignore:
	ignore N COUNT - set ignore-count of breakpoint number N to COUNT.
info:
	info topic - source|sources|variables|functions|break|frame|args|locals|display|watch.
list:
	list [-|+|[filename:]lineno|function|range] - list specified line(s).
next:
	next [COUNT] - step program, proceeding through subroutine calls.
nexti:
	nexti [COUNT] - step one instruction, but proceed through subroutine calls.
option:
	option [name[=value]] - set or display debugger option(s).
print:
	print var [var] - print value of a variable or array.
printf:
	printf format, [arg], ... - formatted output.
quit:
	quit - exit debugger.
return:
	return [value] - make selected stack frame return to its caller.
run:
	run - start or restart executing program.
set:
	set var = value - assign value to a scalar variable.
silent:
	silent - suspends usual message when stopped at a breakpoint/watchpoint.
source:
	source file - execute commands from file.
step:
	step [COUNT] - step program until it reaches a different source line.
stepi:
	stepi [COUNT] - step one instruction exactly.
tbreak:
	tbreak [[filename:]N|function] - set a temporary breakpoint.
trace:
	trace on|off - print instruction before executing.
undisplay:
	undisplay [N] - remove variable(s) from automatic display list.
until:
	until [[filename:]N|function] - execute until program reaches a different line or line N within current frame.
unwatch:
	unwatch [N] - remove variable(s) from watch list.
up:
	up [N] - move N frames up the stack.
watch:
	watch var - set a watchpoint for a variable.
watch var - set a watchpoint for a variable.

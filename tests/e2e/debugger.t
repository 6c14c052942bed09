=== main road: break at a line, print, next, step into a function, backtrace, finish, continue
--- args
-Dcmds.txt -f prog.awk in.txt
--- file prog.awk
function f(a, b,   c)
{
	c = a + b
	return c * 2
}
# comment line

{
	x = $1
	y = f(x, 1)
	print y
}
END { print "done", NR }
--- file in.txt
1
2
--- file cmds.txt
break 9
run
print x
print $0 $2
next
step
bt
step
print a b c
finish
c
delete 1
c
--- stdout
Breakpoint 1 set at file `prog.awk', line 9
Starting program: 
Stopping in Rule ...
Breakpoint 1, main() at `prog.awk':9
9       	x = $1
x = untyped variable
$0 = "1"
$2 = uninitialized field
10      	y = f(x, 1)
f(a, b, c) at `prog.awk':3
3       	c = a + b
#0	 f(a, b, c) at `prog.awk':3
#1	in main() at `prog.awk':10
4       	return c * 2
a = "1"
b = 1
c = 2
Run till return from #0	 f(a, b, c) at `prog.awk':4
Returned value = 4
main() at `prog.awk':10
10      	y = f(x, 1)
4
Breakpoint 1, main() at `prog.awk':9
9       	x = $1
6
done 2
Program exited normally with exit value: 0

=== a breakpoint in a function: frames, args and locals, up, return with a value
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function g(n,   t)
{
	return n + 1
}
BEGIN {
	v = g(4)
	print v
	v = g(5)
	print v
}
--- file cmds.txt
b g
run
info args
info locals
up
print v
frame 5
down
return 42
next
print v
info break
c
finish
--- stdout
Breakpoint 1 set at file `prog.awk', line 3
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, g(n, t) at `prog.awk':3
3       	return n + 1
n = 4
t = untyped variable
#1	in main() at `prog.awk':6
6       	v = g(4)
v = untyped variable
error: invalid frame number
#0	 g(n, t) at `prog.awk':3
3       	return n + 1
main() at `prog.awk':6
6       	v = g(4)
7       	print v
v = 42
Number  Disp  Enabled  Location

1       keep  yes      file prog.awk, line #3
	no of hits = 1
42
Breakpoint 1, g(n, t) at `prog.awk':3
3       	return n + 1
Run till return from #0	 g(n, t) at `prog.awk':3
Returned value = 6
main() at `prog.awk':8
8       	v = g(5)

=== commands by name, abbreviation and unique prefix; errors in command lines
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
# a comment
BEGIN {

	x = 1
}
--- file cmds.txt
frobnicate
dis
disa 1
b 1
b 3
break 100
continue 0
print
help next
help foo
info nothing
list 1-
step
--- stdout
error: unknown command - "frobnicate", try help
error: unknown command - "dis", try help
error: invalid breakpoint number
Can't find rule!!!
Can't set breakpoint at `prog.awk':1
Breakpoint 1 set at file `prog.awk', line 4
error: line number 100 in file `prog.awk' out of range
error: non-zero integer value
error: syntax error
next [COUNT] - step program, proceeding through subroutine calls.
undefined command: foo
error: info: invalid option - "nothing"
error: syntax error
error: program not running.

=== two breakpoints on one line, tbreak, ignore, disable and a range delete
--- args
-Dcmds.txt -f prog.awk in.txt
--- file prog.awk
{
	s = s $1
	n++
}
END { print s, n }
--- file in.txt
1
2
3
4
--- file cmds.txt
b 2
b 2
tbreak 3
ignore 1 2
disable 2
run
c
print $1
info break
delete 1-9
info break
c
--- stdout
Breakpoint 1 set at file `prog.awk', line 2
Note: breakpoint 1 (enabled), also set at prog.awk:2Breakpoint 2 set at file `prog.awk', line 2
Breakpoint 3 set at file `prog.awk', line 3
Will ignore next 2 crossing(s) of breakpoint 1.
Starting program: 
Stopping in Rule ...
Breakpoint 3, main() at `prog.awk':3
3       	n++
Breakpoint 1, main() at `prog.awk':2
2       	s = s $1
$1 = "3"
Number  Disp  Enabled  Location

1       keep  yes      file prog.awk, line #2
	no of hits = 1
2       keep  no       file prog.awk, line #2
Number  Disp  Enabled  Location

1234 4
Program exited normally with exit value: 0

=== list windows, marks, a function and a range; the listsize option
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function h()
{
	return 1
}
BEGIN {
	print h()
}
--- file cmds.txt
b 6
list 3
list
list h
option listsize=0
option listsize=2
option listsize
list 2-3
run
list 6
--- stdout
Breakpoint 1 set at file `prog.awk', line 6
1       function h()
2       {
3       	return 1
4       }
5       BEGIN {
6   :b  	print h()
7       }
error: line number 8 out of range; `prog.awk' has 7 lines
1       function h()
2       {
3       	return 1
4       }
5       BEGIN {
6   :b  	print h()
7       }
error: invalid number
listsize = 2
2       {
3       	return 1
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, main() at `prog.awk':6
6       	print h()
5       BEGIN {
6   :b=>	print h()

=== option listing; the program's output moved with outfile
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN { print "to the file" }
--- file cmds.txt
option
option outfile=out.txt
run
--- stdout
history_size = 100
listsize = 15
outfile = "/dev/stdout"
prompt = "tesk> "
save_history = 1
save_options = 1
trace = 0
Starting program: 
Program exited normally with exit value: 0

=== watch of a missing name; an empty eval; end outside a list
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN { }
--- file cmds.txt
watch x
eval
end
end
--- stdout
no symbol `x' in current context
error: `end' valid only in command `commands' or `eval'

=== a fatal error ends the run, not the debugger; the script's end quits with the status
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN { print 1 / 0 }
--- file cmds.txt
run
print x
--- stdout
Starting program: 
Program exited abnormally with exit value: 2
no symbol `x' in current context
--- stderr
tesk: prog.awk:1: fatal: division by zero attempted
--- status
2

=== quit ends with the program's exit status
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN { exit 3 }
--- file cmds.txt
run
quit
print "not reached"
--- stdout
Starting program: 
Program exited normally with exit value: 3
--- status
3

=== end of standard input at the prompt ends with status 2; ./.teskrc is read first
--- args
-D -f prog.awk
--- file prog.awk
BEGIN { print "ran" }
--- file .teskrc
option listsize=3
--- stdin
option listsize
run
--- stdout
listsize = 3
Starting program: 
ran
Program exited normally with exit value: 0
--- status
2

=== a carriage return before the newline is dropped; a last line without newline runs
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN { print "ran" }
--- file cmds.txt -n
help quit
run
--- stdout
quit - exit debugger.
Starting program: 
ran
Program exited normally with exit value: 0

=== a restart refused under a -D script ends with status 1
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN { }
--- file cmds.txt
run
run
--- stdout
Starting program: 
Program exited normally with exit value: 0
--- stderr
error: cannot restart, operation not allowed
--- status
1

=== program text from the command line cannot be debugged
--- args
-D "BEGIN { }"
--- stdout
Can only debug programs provided with the `-f' option.
--- status
1

=== a missing command script
--- args
-Dnone.txt -f prog.awk
--- file prog.awk
BEGIN { }
--- stderr -n
can't open source file `none.txt' for reading (No such file or directory)
--- status
1

=== eval in the main program and in a function frame, refused statements, breakpoint conditions
--- args
-Dcmds.txt -f prog.awk in.txt
--- file prog.awk
function f(a, b,   c)
{
	c = a + b
	return c * 2
}
{
	x = $1
	y = f(x, 1)
	print y
}
--- file in.txt
1
2
3
4
--- file cmds.txt
eval "print \"before\"; g = 1"
print g
eval "exit 3"
break 3 "a == 3"
run
eval "print a, b; c = 99; print c"
eval "next"
eval "return 5"
eval "getline"
eval "print 1/0"
eval "print \"still\", c"
condition 1 "zz > 1"
condition 1 "a ==="
condition 9 "a"
info break
condition 1
info break
delete 1
--- stdout
before
g = 1
error: `exit' not allowed in current context; statement ignored
Breakpoint 1 set at file `prog.awk', line 3
Starting program: 
4
6
Stopping in Rule ...
Breakpoint 1, f(a, b, c) at `prog.awk':3
3       	c = a + b
3 1
99
error: `next' not allowed in current context; statement ignored
error: `return' not allowed in current context; statement ignored
error: `getline' not allowed in current context; statement ignored
still 99
error: No symbol `zz' in current context
error: condition: invalid breakpoint/watchpoint number
Number  Disp  Enabled  Location

1       keep  yes      file prog.awk, line #3
	no of hits = 1
	stop condition: a == 3
Number  Disp  Enabled  Location

1       keep  yes      file prog.awk, line #3
	no of hits = 1
--- stderr
tesk: prog.awk:2: (FILENAME=in.txt FNR=3) fatal: division by zero attempted
tesk: cmd. line:1: (FILENAME=in.txt FNR=3) a ===
tesk: cmd. line:1: (FILENAME=in.txt FNR=3)     ^ syntax error

=== display items: variables, elements, fields and parameters at every stop; undisplay; info display
--- args
-Dcmds.txt -f prog.awk in.txt
--- file prog.awk
function f(p,   q)
{
	q = p * 2
	return q
}
{
	a["k"] = $1
	a["s"]["t"] = $2
	y = f($1)
	print y
}
--- file in.txt
1 2 3
--- file cmds.txt
display y
display nosuch
display f
display y["q"]
break 9
run
display a["k"]
display a["s"]
display a["s"]["t"]
display a["k"]["z"]
display a["zz"]
display $2
step
display p
up
display
down
info display
finish
undisplay 99
undisplay 2-3 5
info display
undisplay
display
info display
display @a
c
--- stdout
1: y = untyped variable
no symbol `nosuch' in current context
error: `f' is a function
error: `y' is not an array

Breakpoint 1 set at file `prog.awk', line 9
Starting program: 
Stopping in Rule ...
Breakpoint 1, main() at `prog.awk':9
9       	y = f($1)
1: y = untyped variable
2: a["k"] = "1"
3: a = array, 1 elements
4: a["t"] = "2"
6: ["zz"] not in array `a'
7: $2 = "2"
f(p, q) at `prog.awk':3
3       	q = p * 2
1: y = untyped variable
2: a["k"] = "1"
3: a = array, 1 elements
4: a["t"] = "2"
6: ["zz"] not in array `a'
7: $2 = "2"
8: p = "1"
#1	in main() at `prog.awk':9
9       	y = f($1)
1: y = untyped variable
2: a["k"] = "1"
3: a = array, 1 elements
4: a["t"] = "2"
6: ["zz"] not in array `a'
7: $2 = "2"
#0	 f(p, q) at `prog.awk':3
3       	q = p * 2
Auto-display variables:

1:	y
2:	a["k"]
3:	a["s"]
4:	a["s"]["t"]
5:	a["k"]["z"]
6:	a["zz"]
7:	$2
8:	p
Run till return from #0	 f(p, q) at `prog.awk':3
Display 8 deleted because parameter is out of scope.
Returned value = 2
main() at `prog.awk':9
9       	y = f($1)
1: y = untyped variable
2: a["k"] = "1"
3: a = array, 1 elements
4: a["t"] = "2"
6: ["zz"] not in array `a'
7: $2 = "2"
error: No display item numbered 99
Auto-display variables:

1:	y
4:	a["s"]["t"]
6:	a["zz"]
7:	$2
Auto-display variables:

error: syntax error
2
Program exited normally with exit value: 0

=== set: variables, special variables, fields, elements, subarrays, a parameter; refusals
--- args
-Dcmds.txt -f prog.awk in.txt
--- file prog.awk
{
	x = $1; a["k"] = 1
	n = f(2)
}
function f(p) { return p }
END { print x, $0, NR, NF, a["u"]["v"], q, n }
--- file in.txt
1 2 3
--- file cmds.txt
break 3
break 5
run
set x = 7
set q = "hi"
set a["u"]["v"] = 3
set a["u"]["v"]["w"] = 1
set a["u"] = 1
set a = 1
set f = 1
set nosuch = 1
set $2 = "new"
print $0
set NR = 10
set $5 = "e"
print NF $0
set x = -1.5
set x =
set @a = 1
set x 1
c
set p = 5
finish
c
--- stdout
Breakpoint 1 set at file `prog.awk', line 3
Breakpoint 2 set at file `prog.awk', line 5
Starting program: 
Stopping in Rule ...
Breakpoint 1, main() at `prog.awk':3
3       	n = f(2)
x = 7
q = "hi"
u["v"] = 3
error: attempt to use scalar `u["v"]' as array
error: attempt to use array `a["u"]' in a scalar context
error: `a' is not a scalar variable
error: `f' is not a scalar variable
no symbol `nosuch' in current context
$2 = "new"
$0 = "1 new 3"
NR = 10
$5 = "e"
NF = 5
$0 = "1 new 3  e"
x = -1.5
error: syntax error
error: syntax error
error: syntax error
Breakpoint 2, f(p) at `prog.awk':5
5       function f(p) { return p }
p = 5
Run till return from #0	 f(p) at `prog.awk':5
Returned value = 5
main() at `prog.awk':3
3       	n = f(2)
-1.5 1 new 3  e 10 5 3 hi 5
Program exited normally with exit value: 0

=== a field number past the last field a record can have reads as that field
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN { print 1 }
--- file cmds.txt
print $1e300
display $4e9
--- stdout
$2147483645 = uninitialized field
1: $2147483645 = uninitialized field

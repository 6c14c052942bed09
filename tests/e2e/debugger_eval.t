=== eval before run: statement lines until end, globals stay, exit and getline refused, locals gone
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN { print "ran", g }
--- file cmds.txt
eval
g = 5
exit 1
print "g is", g
end
print g
eval t, u
t = 3; u = 4
# a comment line is dropped
print t * u
end
print t
eval "getline x; print \"x\", x; while (getline > 0) n++; print n + 0"
eval "x = 1; nextfile"
eval
print "unterminated"
--- stdout
error: `exit' not allowed in current context; statement ignored
g is 5
g = 5
12
no symbol `t' in current context
error: `getline' not allowed in current context; statement ignored
x 
error: `getline' not allowed in current context; statement ignored
0
error: `nextfile' not allowed in current context; statement ignored

=== eval in a function frame sees its parameters; failed evals change nothing; extra locals are gone afterwards
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function f(x,   y)
{
	y = x + 1
	return y
}
BEGIN {
	x = "global"
	print f(1)
	print x
}
--- file cmds.txt
break 3
run
eval "print x, y"
eval "print (x"
eval "print x"
eval "print 1/0"
eval "print x"
eval z
z = x * 10
y = z + 1
print "z", z, "y", y
end
info locals
print z
eval "return 3"
up
print x
down
c
--- stdout
Breakpoint 1 set at file `prog.awk', line 3
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, f(x, y) at `prog.awk':3
3       	y = x + 1
1 
1
1
z 10 y 11
y = 11
no symbol `z' in current context
error: `return' not allowed in current context; statement ignored
#1	in main() at `prog.awk':8
8       	print f(1)
x = "global"
#0	 f(x, y) at `prog.awk':3
3       	y = x + 1
2
global
Program exited normally with exit value: 0
--- stderr
tesk: cmd. line:3: print (x
tesk: cmd. line:3:         ^ unexpected newline or end of string
tesk: prog.awk:2: fatal: division by zero attempted

=== conditions of break with a file name, of tbreak, and of the condition command
--- args
-Dcmds.txt -f prog.awk in.txt
--- file prog.awk
function f(n)
{
	return n
}
{ v = f($1) }
--- file cmds.txt
break prog.awk:3 "n > 3"
tbreak 5 "$1 == 2"
break f "n"
run
info break
c
condition 1 "nosuch == 1"
condition 1 "n == 5"
c
info break
c
--- file in.txt
1
2
3
4
5
--- stdout
Breakpoint 1 set at file `prog.awk', line 3
Breakpoint 2 set at file `prog.awk', line 5
error: syntax error
Starting program: 
Stopping in Rule ...
Breakpoint 2, main() at `prog.awk':5
5       { v = f($1) }
Number  Disp  Enabled  Location

1       keep  yes      file prog.awk, line #3
	stop condition: n > 3
Breakpoint 1, f(n) at `prog.awk':3
3       	return n
error: No symbol `nosuch' in current context
Breakpoint 1, f(n) at `prog.awk':3
3       	return n
Number  Disp  Enabled  Location

1       keep  yes      file prog.awk, line #3
	no of hits = 2
	stop condition: n == 5
Program exited normally with exit value: 0

=== return lands on a breakpoint in the caller: the stop is there and the program goes on
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function g() { return 1 }
function h(a, b) { return a + b }
function f(   x) {
	x = h(g(),
	    1)
	return x
}
BEGIN { print f() }
--- file cmds.txt
break 1
break 5
run
return 5
continue
--- stdout
Breakpoint 1 set at file `prog.awk', line 1
Breakpoint 2 set at file `prog.awk', line 5
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, g() at `prog.awk':1
1       function g() { return 1 }
f(x) at `prog.awk':5
5       	    1)
6
Program exited normally with exit value: 0

=== a for-in loop over a variable with an assign hook: a breakpoint and steps after the loop stop
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN { a[1]; a[2]
	for (FS in a)
		n++
	print "after", n
	print "more"
}
--- file cmds.txt
break 4
run
step
continue
--- stdout
Breakpoint 1 set at file `prog.awk', line 4
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, main() at `prog.awk':4
4       	print "after", n
after 2
5       	print "more"
more
Program exited normally with exit value: 0

=== a step from the body of a for-in loop over FS stops at the loop's end and after it
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN { a[1]; a[2]
	for (FS in a)
		n++
	print "after", n
}
--- file cmds.txt
tbreak 3
run
step
step
continue
--- stdout
Breakpoint 1 set at file `prog.awk', line 3
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, main() at `prog.awk':3
3       		n++
2       	for (FS in a)
4       	print "after", n
after 2
Program exited normally with exit value: 0

=== a breakpoint in BEGINFILE reached while a getline into FS is pending is passed over
--- args
-Dcmds.txt -f prog.awk in.txt
--- file prog.awk
BEGINFILE { print "bf" }
BEGIN { getline FS; print "got", FS }
--- file in.txt
a b
--- file cmds.txt
break 1
run
--- stdout
Breakpoint 1 set at file `prog.awk', line 1
Starting program: 
bf
got a b
Program exited normally with exit value: 0

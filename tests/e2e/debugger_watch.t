=== variables, arrays by their element count, elements, fields; unwatch and info watch
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function f() { }
BEGIN {
	a["j"] = 0
	x = 1
	a["k"] = 1
	a["k"] = 2
	x = x + 0
	delete a["j"]
	$0 = "p q r"
	$2 = "s"
	x = 3
	print "done"
}
--- file cmds.txt
break 4
run
watch x
watch a
watch a["k"]
watch $2
watch a["j"]["z"]
watch f
watch
info watch
c
c
c
c
c
c
c
c
unwatch 2-3 9
info watch
unwatch
info watch
c
--- stdout
Breakpoint 1 set at file `prog.awk', line 4
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, main() at `prog.awk':4
4       	x = 1
Watchpoint 2: x
Watchpoint 3: a
Watchpoint 4: a["k"]
Watchpoint 5: $2
error: attempt to use scalar value as array
error: `f' is a function
error: syntax error
Watch variables:

2:	x
3:	a
4:	a["k"]
5:	$2
Watchpoint 2: x
  Old value: untyped variable
  New value: 1
main() at `prog.awk':5
5       	a["k"] = 1
Watchpoint 3: a
  Old value: array, 1 elements
  New value: array, 2 elements
main() at `prog.awk':5
5       	a["k"] = 1
Watchpoint 4: a["k"]
  Old value: element not in array
  New value: 1
main() at `prog.awk':5
5       	a["k"] = 1
Watchpoint 4: a["k"]
  Old value: 1
  New value: 2
main() at `prog.awk':6
6       	a["k"] = 2
Watchpoint 3: a
  Old value: array, 2 elements
  New value: array, 1 elements
main() at `prog.awk':9
9       	$0 = "p q r"
Watchpoint 5: $2
  Old value: ""
  New value: "q"
main() at `prog.awk':10
10      	$2 = "s"
Watchpoint 5: $2
  Old value: "q"
  New value: "s"
main() at `prog.awk':11
11      	x = 3
Watchpoint 2: x
  Old value: 1
  New value: 3
main() at `prog.awk':12
12      	print "done"
error: No watch item numbered 9
Watch variables:

4:	a["k"]
5:	$2
Watch variables:

done
Program exited normally with exit value: 0

=== locals go out of scope with their frame; conditions hold back a stop; a global's condition names globals only
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function f(n,   t)
{
	t = n * 2
	t = t + 1
	return t
}
BEGIN {
	s = f(1)
	r = s
	s = f(5)
	print s, r
}
--- file cmds.txt
break 3
run
watch t "t > 2"
watch n "n > 100"
watch r "t > 1"
watch s "s > 5"
watch r "zz > 1"
condition 3
condition 3 "n ==="
info watch
c
c
delete 1
c
c
c
--- stdout
Breakpoint 1 set at file `prog.awk', line 3
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, f(n, t) at `prog.awk':3
3       	t = n * 2
Watchpoint 2: t
Watchpoint 3: n
error: No symbol `t' in current context
watchpoint 4 is unconditional
Watchpoint 4: r
Watchpoint 5: s
error: No symbol `zz' in current context
watchpoint 6 is unconditional
Watchpoint 6: r
Watch variables:

2:	t
	stop condition: t > 2
3:	n
4:	r
5:	s
	stop condition: s > 5
6:	r
Watchpoint 2: t
  Old value: untyped variable
  New value: 3
f(n, t) at `prog.awk':5
5       	return t
Watchpoint 2 deleted because parameter is out of scope.
Watchpoint 3 deleted because parameter is out of scope.
Watchpoint 4: r
  Old value: untyped variable
  New value: 3
main() at `prog.awk':10
10      	s = f(5)
Watchpoint 6: r
  Old value: untyped variable
  New value: 3
main() at `prog.awk':10
10      	s = f(5)
Watchpoint 5: s
  Old value: untyped variable
  New value: 11
main() at `prog.awk':11
11      	print s, r
11 3
Program exited normally with exit value: 0
--- stderr
tesk: cmd. line:1: n ===
tesk: cmd. line:1:     ^ syntax error

=== watchpoints share their numbers with breakpoints; delete leaves them, unwatch takes only them
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN {
	x = 1
	y = 2
}
--- file cmds.txt
break 2
watch x
break 3
watch y
unwatch 3
delete 1-4
info break
info watch
run
--- stdout
Breakpoint 1 set at file `prog.awk', line 2
Watchpoint 2: x
Breakpoint 3 set at file `prog.awk', line 3
Watchpoint 4: y
error: No watch item numbered 3
Number  Disp  Enabled  Location

Watch variables:

2:	x
4:	y
Starting program: 
Stopping in BEGIN ...
Watchpoint 2: x
  Old value: untyped variable
  New value: 1
main() at `prog.awk':3
3       	y = 2

=== NR and NF are watched as print shows them
--- args
-Dcmds.txt -f prog.awk in.txt
--- file prog.awk
{
	x = $1
	y = 2
}
--- file in.txt
a b
c
--- file cmds.txt
watch NR
watch NF
run
c
c
c
--- stdout
Watchpoint 1: NR
Watchpoint 2: NF
Starting program: 
Stopping in Rule ...
Watchpoint 1: NR
  Old value: 0
  New value: 1
main() at `prog.awk':2
2       	x = $1
Watchpoint 2: NF
  Old value: 0
  New value: 2
main() at `prog.awk':2
2       	x = $1
Watchpoint 1: NR
  Old value: 1
  New value: 2
main() at `prog.awk':2
2       	x = $1
Watchpoint 2: NF
  Old value: 2
  New value: 1
main() at `prog.awk':2
2       	x = $1

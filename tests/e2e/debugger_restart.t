=== run after the end restarts the binary with breakpoints, hit and ignore states, watchpoints with conditions, displays, lists and options; the environment is cleaned
--- args
-D -f prog.awk in.txt
--- file prog.awk
function f(p)
{
	return p + 1
}
{
	c++
	x = $1
	a[$1] = f(c)
}
END {
	print "count", c, ENVIRON["DTESK_BREAK"] ENVIRON["DTESK_WATCH"] ENVIRON["DTESK_OPTION"] ENVIRON["DTESK_RESTART"]
	system("env | grep -c DTESK")
}
--- file in.txt
k
m
k
--- stdin
break 6
break 7
tbreak 8
break 3
disable 2
enable once 4
ignore 1 1
watch x "c > 1"
display $1
display c
option listsize=9
commands 1
silent
print c
eval "print \"eval in a list\""
end
run
c
watch p
display p
c
display a["k"]
run
info break
info watch
info display
option listsize
break 8
delete 1
c
delete 6
c
c
c
c
--- stdout
Breakpoint 1 set at file `prog.awk', line 6
Breakpoint 2 set at file `prog.awk', line 7
Breakpoint 3 set at file `prog.awk', line 8
Breakpoint 4 set at file `prog.awk', line 3
Will ignore next 1 crossing(s) of breakpoint 1.
Watchpoint 5: x
1: $1 = uninitialized field
2: c = untyped variable
Starting program: 
Stopping in Rule ...
Breakpoint 3, main() at `prog.awk':8
8       	a[$1] = f(c)
1: $1 = "k"
2: c = 1
Breakpoint 4, f(p) at `prog.awk':3
3       	return p + 1
1: $1 = "k"
2: c = 1
Watchpoint 6: p
3: p = 1
Watchpoint 6 deleted because parameter is out of scope.
Display 3 deleted because parameter is out of scope.
c = 1
eval in a list
4: a["k"] = 2
Restarting ...
Starting program: 
c = untyped variable
eval in a list
Number  Disp  Enabled  Location

1       keep  yes      file prog.awk, line #6
	no of hits = 2
	commands:
	silent
	print c
	eval

print "eval in a list"
2       keep  no       file prog.awk, line #7
4       keep  no       file prog.awk, line #3
	no of hits = 1
Watch variables:

5:	x
	stop condition: c > 1
Auto-display variables:

1:	$1
2:	c
4:	a["k"]
listsize = 9
Breakpoint 6 set at file `prog.awk', line 8
Stopping in Rule ...
Breakpoint 6, main() at `prog.awk':8
8       	a[$1] = f(c)
1: $1 = "k"
2: c = 1
4: ["k"] not in array `a'
Watchpoint 5: x
  Old value: untyped variable
  New value: "k"
main() at `prog.awk':6
6       	c++
1: $1 = "m"
2: c = 2
4: a["k"] = 2
Watchpoint 5: x
  Old value: "k"
  New value: "m"
main() at `prog.awk':8
8       	a[$1] = f(c)
1: $1 = "m"
2: c = 2
4: a["k"] = 2
Watchpoint 5: x
  Old value: "m"
  New value: "k"
main() at `prog.awk':8
8       	a[$1] = f(c)
1: $1 = "k"
2: c = 3
4: a["k"] = 2
count 3 
0
Program exited normally with exit value: 0
--- status
2

=== run while running restarts at once; items of parameters are dropped; the options file is not read again
--- args
-D -f prog.awk
--- file prog.awk
function f(p)
{
	return p
}
BEGIN { print f(1) }
--- file .teskrc
option listsize=3
--- stdin
option listsize
option listsize=9
break 3
run
watch p
display p
run
info watch
info display
option listsize
--- stdout
listsize = 3
Breakpoint 1 set at file `prog.awk', line 3
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, f(p) at `prog.awk':3
3       	return p
Watchpoint 2: p
1: p = 1
Restarting ...
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, f(p) at `prog.awk':3
3       	return p
Watch variables:

Auto-display variables:

listsize = 9
--- status
2

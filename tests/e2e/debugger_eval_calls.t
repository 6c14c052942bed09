=== eval calls the program's functions: stopped in the main program, after the end, recursively, with an array parameter, in printf items
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function f(x) { return x + 1 }
BEGIN { print "a" }
function fact(n) { if (n <= 1) return 1; return n * fact(n - 1) }
function fill(arr, n,   i) { for (i = 1; i <= n; i++) arr[i] = i * i; return n }
function sum(arr,   k, s) { for (k in arr) s += arr[k]; return s }
--- file cmds.txt
break 2
run
eval "print f(1)"
eval "print fact(5), f(f(1))"
eval "print fill(q, 3), sum(q), length(q)"
eval "printf \"%d-%s\\n\", f(1), fact(3)"
eval
r = fact(4)
print "multi", r, f(r)
end
continue
eval "print f(1)"
eval "print fact(6)"
print q
--- stdout
Breakpoint 1 set at file `prog.awk', line 2
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, main() at `prog.awk':2
2       BEGIN { print "a" }
2
120 3
3 14 3
2-6
multi 24 25
a
Program exited normally with exit value: 0
2
720
q = array, 3 elements

=== a return written in the eval text is refused; the returns of the functions it calls are not
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function f(x) { return x + 1 }
function g(y,   loc) {
	loc = y * 2
	return loc
}
BEGIN { print g(5) }
--- file cmds.txt
eval "return f(1)"
eval "print f(1); return; print \"not reached\""
break 3
run
eval "return 7"
eval "print g(3) + f(0)"
info locals
c
--- stdout
error: `return' not allowed in current context; statement ignored
2
error: `return' not allowed in current context; statement ignored
not reached
Breakpoint 1 set at file `prog.awk', line 3
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, g(y, loc) at `prog.awk':3
3       	loc = y * 2
error: `return' not allowed in current context; statement ignored
7
loc = untyped variable
10
Program exited normally with exit value: 0

=== conditions call functions; a breakpoint in a function that eval or a condition calls is passed over
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function f(x) { return x + 1 }
function fact(n) {
	if (n <= 1) return 1
	return n * fact(n - 1)
}
BEGIN { print fact(4), f(0) }
--- file cmds.txt
break 1
break 3 "fact(n) == 6 && f(n) == 4"
run
print n
eval "print fact(n), f(n)"
continue
print x
continue
eval "print f(1), fact(3)"
--- stdout
Breakpoint 1 set at file `prog.awk', line 1
Breakpoint 2 set at file `prog.awk', line 3
Starting program: 
Stopping in BEGIN ...
Breakpoint 2, fact(n) at `prog.awk':3
3       	if (n <= 1) return 1
n = 3
6 4
Breakpoint 1, f(x) at `prog.awk':1
1       function f(x) { return x + 1 }
x = 0
24 1
Program exited normally with exit value: 0
2 6

=== a breakpoint in a function that only eval calls, before the run and after it
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function f(x) { return x + 1 }
BEGIN { print "a" }
--- file cmds.txt
break 1
eval "print f(1)"
run
eval "print f(2)"
break 2 "f(1) == 2"
info break
--- stdout
Breakpoint 1 set at file `prog.awk', line 1
2
Starting program: 
a
Program exited normally with exit value: 0
3
Breakpoint 2 set at file `prog.awk', line 2
Number  Disp  Enabled  Location

1       keep  yes      file prog.awk, line #1
2       keep  yes      file prog.awk, line #2
	stop condition: f(1) == 2

=== getline, next, nextfile and exit in a function called from eval are refused; the function goes on
--- args
-Dcmds.txt -f prog.awk in.txt
--- file prog.awk
function rd(   l) { getline l; return "read:" l }
function nx() { next; return 7 }
function ex() { exit 3; return 8 }
function nf() { nextfile; return 9 }
{ print "rec", $0 }
END { print "end", NR }
--- file in.txt
l1
l2
--- file cmds.txt
break 5
run
eval "print rd()"
eval "print nx(), ex(), nf()"
delete 1
c
--- stdout
Breakpoint 1 set at file `prog.awk', line 5
Starting program: 
Stopping in Rule ...
Breakpoint 1, main() at `prog.awk':5
5       { print "rec", $0 }
error: `getline' not allowed in current context; statement ignored
read:
error: `next' not allowed in current context; statement ignored
error: `exit' not allowed in current context; statement ignored
error: `nextfile' not allowed in current context; statement ignored
7 8 9
rec l1
rec l2
end 2
Program exited normally with exit value: 0

=== eval with extra locals in a function frame calls that function again; its frame is as before afterwards
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function g(y,   loc) {
	loc = y * 2
	return loc
}
function fill(arr, n,   i) { for (i = 1; i <= n; i++) arr[i] = i; return n }
BEGIN { print g(5) }
--- file cmds.txt
break 2
run
eval t, u
t = g(4) + g(g(1))
fill(u, 3)
print "t", t, length(u), y
end
info args
info locals
c
--- stdout
Breakpoint 1 set at file `prog.awk', line 2
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, g(y, loc) at `prog.awk':2
2       	loc = y * 2
t 12 3 5
y = 5
loc = untyped variable
10
Program exited normally with exit value: 0

=== a fatal error in a function called from eval is caught and the frames are unwound
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function h(d) { return 1 / d }
function w(d,   loc) { loc = h(d); return loc }
BEGIN { print w(2) }
--- file cmds.txt
break 2
run
eval "print w(0)"
backtrace
eval "print w(4)"
c
--- stdout
Breakpoint 1 set at file `prog.awk', line 2
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, w(d, loc) at `prog.awk':2
2       function w(d,   loc) { loc = h(d); return loc }
#0	 w(d, loc) at `prog.awk':2
#1	in main() at `prog.awk':3
0.25
0.5
Program exited normally with exit value: 0
--- stderr
tesk: prog.awk:1: fatal: division by zero attempted

=== a comparison function called by asort and for-in inside eval returns its results
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function cmp(i1, v1, i2, v2) {
	if (v1 < v2) return 1
	if (v1 > v2) return -1
	return 0
}
BEGIN { }
--- file cmds.txt
break cmp
eval "a[1] = 3; a[2] = 1; a[3] = 2"
eval "n = asort(a, c, \"cmp\"); print n, c[1], c[2], c[3]"
eval "PROCINFO[\"sorted_in\"] = \"cmp\"; for (k in a) printf \"%s \", a[k]; print \"\""
--- stdout
Breakpoint 1 set at file `prog.awk', line 2
3 3 2 1
3 2 1 

=== eval's output goes to the program's output file; display and printf take no function calls
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function f(x) { return x + 1 }
BEGIN { print "program" }
--- file cmds.txt
option outfile=out.txt
eval "print \"eval\", f(1)"
run
option outfile=/dev/stdout
eval "while ((getline l < \"out.txt\") > 0) print \"file:\", l"
display f(1)
printf "%d\n", f(1)
--- stdout
Starting program: 
Program exited normally with exit value: 0
file: eval 2
file: program
error: invalid character
error: invalid character

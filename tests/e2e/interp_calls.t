=== deep recursion from a small stack: each level keeps its own argument and local
--- args
-f prog.awk
--- env
TESK_STACKSIZE=4
--- file prog.awk
function down(n,   mine) {
	mine = n * 2
	if (n > 0)
		down(n - 1)
	if (mine != n * 2)
		bad++
	return mine
}
BEGIN {
	print down(20000), bad + 0
}
--- stdout
40000 0

=== recursion through two functions with value results
--- args
'function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) } function even(n) { return n == 0 ? 1 : odd(n - 1) } function odd(n) { return n == 0 ? 0 : even(n - 1) } BEGIN { print fib(20), even(10), odd(7), even(7) }'
--- stdout
6765 1 1 0

=== an array passed down three levels is changed in place
--- args
'function a1(x) { a2(x); x["one"] = 1 } function a2(y) { a3(y); y["two"] = 2 } function a3(z) { z["three"] = 3 } BEGIN { a1(arr); n = 0; for (k in arr) n++; print n, arr["one"], arr["two"], arr["three"] }'
--- stdout
3 1 2 3

=== an untyped global made an array three levels down
--- args
'function b1(x) { b2(x) } function b2(y) { b3(y) } function b3(z) { z[1] = "deep" } BEGIN { b1(g); print isarray(g), g[1] }'
--- stdout
1 deep

=== an untyped local passed down becomes the caller's own array, fresh on the next call
--- args
'function fill(t) { t["k"] = "v" } function own(   loc) { fill(loc); n = length(loc); delete loc["k"]; return n ":" length(loc) } function twice(   l2) { fill(l2); return length(l2) ":" l2["k"] } BEGIN { print own(); print twice(); print own() }'
--- stdout
1:0
1:v
1:0

=== a parameter is an array in one call and a scalar in the next
--- args
'function f(x) { return isarray(x) ? "array " length(x) : "scalar " x } BEGIN { a[1]; a[2]; print f(a); print f(7); print f(a); print f() }'
--- stdout
array 2
scalar 7
array 2
scalar 

=== a local used as an array in one call and as a scalar in the next
--- args
'function g(n,   tmp) { if (n) { tmp[n] = n; return length(tmp) } tmp = "s"; return tmp } BEGIN { print g(3), g(0), g(5), g(0) }'
--- stdout
1 s 1 s

=== each level of a recursion has its own local array
--- args
'function r(n,   loc) { loc[n] = n; if (n > 0) r(n - 1); return length(loc) ":" loc[n] } BEGIN { print r(5) }'
--- stdout
1:5

=== a local array element returned outlives the local array
--- args
'function mk(k,   t) { t[k] = "v" k; t["other"] = 1; return t[k] } BEGIN { x = mk(1); y = mk(2); print x, y }'
--- stdout
v1 v2

=== indirect calls pass arrays and scalars and recurse
--- args
'function count(n) { return n == 0 ? 0 : 1 + @name(n - 1) } function put(arr, k) { arr[k] = k * 10 } BEGIN { name = "count"; print @name(5); p = "put"; @p(box, 3); print box[3] }'
--- stdout
5
30

=== locals survive plain getline across files inside a function
--- args
-f prog.awk one two
--- file prog.awk
function helper(n,   deep) {
	deep = n
	if (n > 0)
		helper(n - 1)
	return deep
}
function reader(tag,   line, seen) {
	seen = 0
	while ((getline line) > 0)
		seen++
	return tag ":" seen ":" line
}
ENDFILE { e = e helper(30) "," }
BEGINFILE { b = b helper(40) "," }
FNR == 1 && FILENAME == "one" { print reader("t") }
END { print b, e }
--- file one
1
2
--- file two
3
--- stdout
t:2:3
40,40, 30,30,

=== next inside a function leaves the call and goes to the next record
--- args
'function skip(   mine) { mine = $1; if (mine == "x") next; return mine } { v = skip(); print "kept", v }' 
--- stdin
a
x
b
--- stdout
kept a
kept b

=== exit inside a deep call runs END and keeps the status
--- args
'function d(n) { if (n == 0) exit 4; d(n - 1) } BEGIN { d(50) } END { print "end" }'
--- stdout
end
--- status
4

=== a fatal error deep in a recursion names its own line
--- args
-f prog.awk
--- file prog.awk
function d(n) {
	if (n > 0)
		return d(n - 1)
	return 1 / zero
}
BEGIN {
	print d(30)
}
--- stderr
tesk: prog.awk:4: fatal: division by zero attempted
--- status
2

=== surplus arguments are reported at the call's line, every call
--- args
-f prog.awk
--- file prog.awk
function f(a) { return a }
BEGIN {
	x = f(1, 2)
	y = f(3, 4, 5)
	print x, y
}
--- stdout
1 3
--- stderr
tesk: prog.awk:3: warning: function `f' called with more arguments than declared
tesk: prog.awk:4: warning: function `f' called with more arguments than declared

=== a sort comparison function runs while the caller's locals wait
--- args
'function cmp(i1, v1, i2, v2,   d) { d = v1 - v2; return d } function sorted(   a, b, n, s, i) { a[1] = 3; a[2] = 1; a[3] = 2; n = asort(a, b, "cmp"); for (i = 1; i <= n; i++) s = s b[i]; return s ":" n } BEGIN { print sorted(); print sorted() }'
--- stdout
123:3
123:3

=== the debugger's frames on a second call at the same depths
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function a(n,   la) {
	la = n * 10
	return b(n, la) + 1
}
function b(n, m,   lb) {
	lb[n] = m
	return c(n) + length(lb)
}
function c(n,   lc) {
	lc = "c" n
	return n
}
BEGIN {
	print a(1)
	print a(2)
}
--- file cmds.txt
break c
run
c
bt
info args
info locals
up
info args
info locals
up
info locals
c
--- stdout
Breakpoint 1 set at file `prog.awk', line 10
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, c(n, lc) at `prog.awk':10
10      	lc = "c" n
3
Breakpoint 1, c(n, lc) at `prog.awk':10
10      	lc = "c" n
#0	 c(n, lc) at `prog.awk':10
#1	in b(n, m, lb) at `prog.awk':7
#2	in a(n, la) at `prog.awk':3
#3	in main() at `prog.awk':15
n = 2
lc = untyped variable
#1	in b(n, m, lb) at `prog.awk':7
7       	return c(n) + length(lb)
n = 2
m = 20
lb = array, 1 elements
#2	in a(n, la) at `prog.awk':3
3       	return b(n, la) + 1
la = 20
4
Program exited normally with exit value: 0

=== the profiler's signal dump shows the calls in progress
--- args
--profile=/dev/stderr 'function a(n) { return b(n) + 1 } function b(n) { return c(n) + 1 } function c(n) { system("kill -USR1 " PROCINFO["pid"]); return n } BEGIN { print a(1); print a(2) }'
--- stdout
3
4
--- stderr re -n
(?s).*# Function Call Stack:

	#   0\. c
	#   1\. b
	#   2\. a
	#   3\. -- main --
.*# Function Call Stack:

	#   0\. c
	#   1\. b
	#   2\. a
	#   3\. -- main --
.*

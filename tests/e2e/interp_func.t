=== scalar parameters are passed by value
--- args
'function f(x) { x = x * 2; return x } BEGIN { y = 4; print f(y), y }'
--- stdout
8 4

=== array parameters are passed by reference
--- args
'function fill(arr, n,   i) { for (i = 1; i <= n; i++) arr[i] = i * i } BEGIN { fill(sq, 4); for (k in sq) c++; print c, sq[3] }'
--- stdout
4 9

=== an untyped argument becomes an array through the callee
--- args
'function g(a) { a["k"] = 1 } function f(b) { g(b) } BEGIN { f(x); for (k in x) c++; print c, x["k"] }'
--- stdout
1 1

=== locals are fresh on every call and local arrays are emptied
--- args
'function f(n,   loc, arr, k, c) { loc = loc + n; arr[n] = n; for (k in arr) c++; return loc + c } BEGIN { print f(1), f(2), f(3) }'
--- stdout
2 3 4

=== recursion
--- args
'function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) } function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) } BEGIN { print fact(10), fib(20) }'
--- stdout
3628800 6765

=== deep recursion grows the stack
--- args
'function down(n) { return n == 0 ? 0 : 1 + down(n - 1) } BEGIN { print down(20000) }'
--- env
TESK_STACKSIZE=10
--- stdout
20000

=== a function without return gives the empty value
--- args
'function f() { } BEGIN { x = f(); print (x == 0), (x == ""), "[" x "]" }'
--- stdout
1 1 []

=== surplus arguments are dropped with a warning
--- args
'function f(a, b) { return a + b } BEGIN { print f(1, 2, 3, 4) }'
--- stdout
3
--- stderr
tesk: cmd. line:1: warning: function `f' called with more arguments than declared

=== indirect function calls
--- args
'function add(a, b) { return a + b } function mul(a, b) { return a * b } BEGIN { fn[1] = "add"; fn[2] = "mul"; fn[3] = "add"; for (i = 1; i <= 3; i++) { f = fn[i]; r = r @f(i, 10) " " } print r }'
--- stdout
11 20 13 

=== an indirect call through an empty name is fatal
--- args
'BEGIN { f = ""; @f() }'
--- stderr
tesk: cmd. line:1: fatal: function called indirectly through `f' does not exist
--- status
2

=== calling an undefined function is fatal when the call runs
--- args
'BEGIN { print "before"; if (0) nosuch(); print "between"; nosuch() }'
--- stdout
before
between
--- stderr
tesk: cmd. line:1: fatal: function `nosuch' not defined
--- status
2

=== a sub-array deleted by a callee leaves the caller's parameter empty
--- args
'function g(c) { delete c[0] } function f(c, d,   k, n) { g(c); d[1] = 1; d[2] = 2; for (k in d) n++; return n } BEGIN { a[0][1] = 1; print f(a, a[0]), (0 in a) }'
--- stdout
2 0

=== arrays of arrays passed to functions
--- args
'function total(t,   i, k, s) { for (i in t) for (k in t[i]) s += t[i][k]; return s } function put(t, i, k, v) { t[i][k] = v } BEGIN { put(a, 1, 1, 1); put(a, 1, 2, 2); put(a, 2, 1, 3); print total(a), a[1][2] }'
--- stdout
6 2

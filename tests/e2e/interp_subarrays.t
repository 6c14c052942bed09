=== deleting the array whose sub-array a for-in walks: the listed keys are still visited
--- args
'BEGIN { a[1][1]; a[1][2]; for (k in a[1]) { n++; delete a } for (k in a) m++; print n, m + 0 }'
--- stdout
2 0

=== the same under lint reports the size change
--- args
--lint 'BEGIN { a[1][1] = 1; a[1][2] = 2; for (k in a[1]) delete a }'
--- stderr re
(?s).*warning: for loop: array `1' changed size from 2 to 0 during loop execution

=== a sub-array argument deleted before the call runs
--- args
'function f(x, y) { x[5] = 1; for (k in x) print "f", k } BEGIN { a[1][1] = 1; f(a[1], g()); for (k in a) print "a", k; print "done" } function g() { delete a }'
--- stdout
f 5
done

=== a sub-array argument deleted by a nested call
--- args
'function f(x, y, z) { for (k in x) c++; return c + 0 } function g() { return h() } function h() { delete a[1]; return 1 } BEGIN { a[1][1] = 1; a[1][2] = 2; print f(a[1], 0, g()); for (k in a) m++; print m + 0 }'
--- stdout
0
0

=== a sub-array argument left alone is shared with the callee
--- args
'function f(x, y) { x[5] = 1 } function g() { return 1 } BEGIN { a[1][1] = 1; f(a[1], g()); n = 0; for (k in a[1]) n++; print n }'
--- stdout
2

=== sorted for-in with a user comparison inside a loop
--- args
'function cmp(i1, v1, i2, v2) { return v1 - v2 } BEGIN { a["x"] = 3; a["y"] = 1; a["z"] = 2; PROCINFO["sorted_in"] = "cmp"; for (n = 0; n < 3000; n++) { s = ""; for (k in a) s = s k } print s }'
--- stdout
yzx

=== asort with a user comparison, repeated
--- args
'function rev(i1, v1, i2, v2) { return v2 - v1 } BEGIN { a[1] = 1; a[2] = 3; a[3] = 2; for (n = 0; n < 1000; n++) m = asort(a, b, "rev"); print m, b[1], b[2], b[3] }'
--- stdout
3 3 2 1


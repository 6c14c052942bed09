# The redirection table by name: many files open at once, one name used
# for writing and reading, reading a file again after close, the special
# names, and pipes found again by their command.
=== two thousand output files, each written twice, keep both lines
--- args
'BEGIN { for (r = 1; r <= 2; r++) for (i = 1; i <= 2000; i++) print i, r > ("f" i)
  for (i = 1; i <= 2000; i++) { close("f" i); n = 0
    while ((getline line < ("f" i)) > 0) { n++; if (line != i " " n) bad++ }
    close("f" i); lines += n }
  print lines, bad + 0 }'
--- stdout
4000 0
=== a name written and read at once is two records; close closes the newer
--- args
'BEGIN { print "a" > "t"; fflush("t"); getline x < "t"; print "read", x
  print close("t"); print "b" > "t"; print close("t"), close("t")
  while ((getline line < "t") > 0) print "now", line }'
--- stdout
read a
0
0 -1
now a
now b
=== reading a file, closing it and reading it again starts over
--- file in
1
2
3
--- args
'BEGIN { while ((getline x < "in") > 0) s += x; close("in"); while ((getline x < "in") > 0) s += x; print s
  while ((getline x < "in") > 0) n++; print n + 0, x }'
--- stdout
12
0 3
=== a file read to its end answers 0 until it is closed
--- file in
a
--- args
'BEGIN { print (getline x < "in"), x; print (getline x < "in"); print (getline x < "in"); close("in"); print (getline x < "in"), x }'
--- stdout
1 a
0
0
1 a
=== -, /dev/stdout and /dev/stderr stay the standard streams
--- stdin
one
two
--- args
'BEGIN { getline a < "-"; getline b < "-"; print a, b > "/dev/stdout"; close("/dev/stdout")
  print "still" > "/dev/stdout"; print "err" > "/dev/stderr"; print "plain" }'
--- stdout
one two
still
plain
--- stderr
err
=== getline x < file and print > file in one loop, many names in turn
--- args
'BEGIN { for (i = 1; i <= 50; i++) for (k = 1; k <= 5; k++) print k > ("g" (i % 7))
  for (i = 0; i < 7; i++) { close("g" i); n = 0; while ((getline x < ("g" i)) > 0) n++; t = t " " n }
  print t }'
--- stdout
 35 40 35 35 35 35 35
=== a pipe is found again by its command; its output comes at close
--- args
'BEGIN { for (i = 3; i > 0; i--) print i | "sort"; close("sort"); "echo x" | getline a; r = ("echo x" | getline b); print a, r, b "." }'
--- stdout
1
2
3
x 0 .
=== a name holding a NUL byte is found again: its file is truncated once
--- args
'BEGIN { f = "a" "\0" "b"; print "1" > f; print "2" > f; close(f); while ((getline x < "a") > 0) print x }'
--- stdout
1
2

=== pty co-process answers line by line without echo or CR
--- args
'BEGIN { cmd = "cat"; PROCINFO[cmd, "pty"] = 1
  print "hi" |& cmd; cmd |& getline x; print "[" x "]"
  print "there" |& cmd; cmd |& getline x; print "[" x "]"
  print close(cmd, "to"); while ((cmd |& getline x) > 0) print "extra", x
  print close(cmd) }'
--- stdout
[hi]
[there]
0
0

=== pty co-process sees end of input after close to
--- args
'BEGIN { cmd = "sort"; PROCINFO[cmd, "pty"] = 1
  print "b" |& cmd; print "a" |& cmd; close(cmd, "to")
  while ((cmd |& getline x) > 0) print "[" x "]"
  print close(cmd) }'
--- stdout
[a]
[b]
0

=== pty gives a terminal on stdin and stdout, not stderr
--- args
'BEGIN { cmd = "test -t 0 && test -t 1 && echo tty; test -t 2 || echo err-not-tty"
  PROCINFO[cmd, "pty"] = 1; close(cmd, "to")
  while ((cmd |& getline x) > 0) print x
  close(cmd) }'
--- stdout
tty
err-not-tty

=== PROCINFO pty value chooses terminal or pipes
--- args
'function kind(v, set,   cmd, x) {
    cmd = "test -t 0 && echo tty || echo pipe; : " v
    if (set) PROCINFO[cmd, "pty"] = v
    close(cmd, "to"); cmd |& getline x; close(cmd); return x }
 BEGIN { print kind("unset", 0), kind(1, 1), kind(0, 1), kind("", 1), kind("0", 1), kind("yes", 1)
   PROCINFO["cat", "pty"] = 1; print kind("other", 0) }'
--- stdout
pipe tty pipe pipe tty tty
pipe

=== pty value from input is forced to a number
--- args
'{ cmd = "test -t 0 && echo tty || echo pipe; : " NR; PROCINFO[cmd, "pty"] = $1
   close(cmd, "to"); cmd |& getline x; close(cmd); print $1, x }'
--- stdin
0
00
1
abc
--- stdout
0 pipe
00 pipe
1 tty
abc tty

=== missing pty command exits 127
--- args
'BEGIN { cmd = "exec ./no-such-command-here 2>/dev/null"; PROCINFO[cmd, "pty"] = 1
  close(cmd, "to"); r = (cmd |& getline x); print close(cmd) }'
--- stdout
32512

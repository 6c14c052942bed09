# Execution counts of --profile: the count column of each statement and
# rule, the counts after rule patterns and if conditions, and the dumps
# that SIGUSR1 and SIGHUP ask for while the program runs.

=== a rule counts the records it saw and the ones that matched
--- args
-p- '/x/ { n++ }'
--- stdin
a
x
b
c
x
d
e
x
f
g
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

    10  /x/ { # 3
     3  	n\+\+
	}


=== if branches, loops, a default action and function calls are counted
--- args
-p- 'function half(v) { if (v > 2) return v / 2; return v } BEGIN { print "start" } { if (NR % 2) odd++; else even++; h = half(NR) } NR == 2
END { for (i = 0; i < 3; i++) s = s i; while (j < 2) j++; print odd, even, s }'
--- stdin
l1
l2
l3
--- stdout re
start
l2
2 1 012
	# tesk profile, created [^\n]*

	# BEGIN block\(s\)

	BEGIN {
     1  	print "start"
	}

	# Rule\(s\)

     3  {
     3  	if \(NR % 2\) { # 2
     2  		odd\+\+
     1  	} else {
     1  		even\+\+
		}
     3  	h = half\(NR\)
	}

     3  NR == 2 { # 1
     1  	print \$0
	}

	# END block\(s\)

	END {
     3  	for \(i = 0; i < 3; i\+\+\) {
     3  		s = s i
		}
     2  	while \(j < 2\) {
     2  		j\+\+
		}
     1  	print odd, even, s
	}


	# Functions, listed alphabetically

     3  function half\(v\)
	{
     3  	if \(v > 2\) { # 1
     1  		return \(v / 2\)
		}
     2  	return v
	}

=== pretty-printing alone shows no counts
--- args
-o- '/x/ { n++ } { if (NR % 2) odd++ }'
--- stdin
a
x
b
c
x
d
e
x
f
g
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	/x/ {
		n\+\+
	}

	{
		if \(NR % 2\) {
			odd\+\+
		}
	}


=== SIGUSR1 dumps the profile so far with the call stack and the run goes on
--- args
--profile=- 'function signal_me() { system("kill -USR1 " PROCINFO["pid"]); return 1 } BEGIN { print "before"; x = signal_me(); print "after" }'
--- stdout re
before
	# tesk profile, created [^\n]*

	# BEGIN block\(s\)

	BEGIN {
     1  	print "before"
     1  	x = signal_me\(\)
		print "after"
	}


	# Functions, listed alphabetically

     1  function signal_me\(\)
	{
     1  	system\("kill -USR1 " PROCINFO\["pid"\]\)
		return 1
	}

	# Function Call Stack:

	#   0\. signal_me
	#   1\. -- main --
after
	# tesk profile, created [^\n]*

	# BEGIN block\(s\)

	BEGIN {
     1  	print "before"
     1  	x = signal_me\(\)
     1  	print "after"
	}


     1  function signal_me\(\)
	{
     1  	system\("kill -USR1 " PROCINFO\["pid"\]\)
     1  	return 1
	}

=== SIGHUP dumps the profile and ends the run with status 1
--- args
--profile=- 'BEGIN { print "before"; system("kill -HUP " PROCINFO["pid"]); print "not reached" }'
--- stdout re
before
	# tesk profile, created [^\n]*

	# BEGIN block\(s\)

	BEGIN {
     1  	print "before"
     1  	system\("kill -HUP " PROCINFO\["pid"\]\)
		print "not reached"
	}

--- status
1

=== the default profile file is awkprof.out
--- args
-p 'BEGIN { n = 1; system("kill -USR1 " PROCINFO["pid"]); RS = ""; while ((getline block < "awkprof.out") > 0) if (block ~ /\n     1  \tn = 1\n/) print "found" }'
--- stdout
found

=== a profile file that cannot be opened falls back to standard error
--- args
--profile=nodir/prof.out 'BEGIN { x = 1 }'
--- stderr re
tesk: warning: could not open `nodir/prof\.out' for writing: No such file or directory
tesk: warning: sending profile to standard error
	# tesk profile, created [^\n]*

	# BEGIN block\(s\)

	BEGIN {
     1  	x = 1
	}



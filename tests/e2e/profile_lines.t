=== the variable dump's messages after the profile is printed name no program line
--- args
--profile=prof.out --dump-variables=nodir/x -f s.awk
--- file s.awk
BEGIN {
	x = 1
}
--- stderr re -n
tesk: warning: could not open `nodir/x' for writing \(No such file or directory\)
tesk: warning: sending variable list to standard error
(?s:.*)x: 1
(?s:.*)

=== the same after the pretty-printed program
--- args
--pretty-print=pp.out --dump-variables=nodir/x -f s.awk
--- file s.awk
function f(a) {
	return a + 1
}
BEGIN {
	x = f(1)
}
--- stderr re -n
tesk: warning: could not open `nodir/x' for writing \(No such file or directory\)
tesk: warning: sending variable list to standard error
(?s:.*)x: 2
(?s:.*)

=== a program ended by exit inside a function, profiled, with input
--- args
--profile=prof.out --dump-variables=nodir/x -f s.awk in.txt
--- file s.awk
function stop() {
	exit 3
}
{
	n++
	stop()
}
--- file in.txt
a
b
--- stderr re -n
tesk: \(FILENAME=in.txt FNR=1\) warning: could not open `nodir/x' for writing \(No such file or directory\)
tesk: \(FILENAME=in.txt FNR=1\) warning: sending variable list to standard error
(?s:.*)n: 1
(?s:.*)
--- status
3

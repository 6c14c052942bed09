# Runs that used to leak: the sanitizer build checks every case for
# leaks, so these show a leak as a failure there; the release build
# checks the output only.
=== the debugger's eval and conditions free their code, texts and names
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function f(a) { return a + 1 }
BEGIN { x = 1
	print x }
--- file cmds.txt
break 3 "x + 1 > 1"
run
eval "g = \"f\"; if (0) print @g(1) + 2"
condition 1 "nosuch + 2 > 1"
delete 1
continue
--- stdout
Breakpoint 1 set at file `prog.awk', line 3
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, main() at `prog.awk':3
3       	print x }
error: No symbol `nosuch' in current context
1
Program exited normally with exit value: 0

# Faults that fuzzing found, each as the smallest run that shows it.
=== a repetition right after an anchor is an ordinary character, for ~ as for match
--- args
'BEGIN { n = split(":*:x*:A*:*x:x", s, ":")
  for (i = 1; i <= n; i++) print (s[i] ~ /A*^*/), match(s[i], /A*^*/), (s[i] ~ /^*x/), (s[i] ~ /^+x/) }'
--- stdout
0 0 0 0
1 1 0 0
0 0 0 0
0 0 0 0
1 1 1 0
0 0 0 0

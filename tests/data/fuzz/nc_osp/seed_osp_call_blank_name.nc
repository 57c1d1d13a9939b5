G0 X1.
CALL MY SUB  (drill the second row)
G0 X2.

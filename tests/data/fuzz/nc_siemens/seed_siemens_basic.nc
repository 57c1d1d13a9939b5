T=3 ; roughing tool X99
M6
G0 X10 Y0 Z50 ; approach
G1 Z0 F500
CYCLE800()
G1 X20 ; C3=1 is a comment
TRAORI
G1 Y5
TRAFOOF
M30

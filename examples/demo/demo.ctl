; Fanuc-style controller of the demo machine. G54 is 0: the program's zero is the machine's
; zero, where the demo's stock (0,0,-20)-(100,80,0) lies. G53 places the spindle's gauge line,
; not the tool's tip: G53 G0 Z0. would put it on the stock's top and the tip one tool length
; below it. For a real machine, whose Z0 is the top of its travel, set MEMORY G54 to where the
; work's zero lies in the machine's coordinates (and the Z stroke of the machine definition).
NAME(MAX20)=DEMO 3-AXIS
UNIT = 1/1000
DECIMAL POINT = NORMAL
INITIAL PLANE = XY
RETURN LEVEL = G98
R-TOLERANCE = 0.02
TOOL OFFSET MEMORY = C
MEMORY G54= (0,0,0,0,0)
MEMORY H01= 0.0
MEMORY H02= 0.0
MEMORY H03= 0.0

; A Fanuc-style controller: G-code of the common dialect, metric input with a least increment
; of 0.001 mm, the XY plane at start, the G54 - G59 work offsets (all at the machine origin) and
; tool length and radius offsets H01 - H10, D01 - D10 (all 0). Copy it and name your copy in
; velmor.ini (CONTROLLER_TABLE) or on the command line (-C file) for your own controller.
; With G54 - G59 at 0 the program's zero is the machine's zero, so the machine positions (the
; stock of -D, the point a run starts from: SPECIFIED POINT in velmor.ini) are the program's too.
; G53 places the spindle's gauge line, not the tool's tip: G53 G0 Z0., which many post-processors
; write at the end, puts the gauge line on a stock whose top is Z0 and the tip one tool length
; below it (a G00 alarm after a pocket). No REF-PT is given, so G28 and G30 return to where the
; run started. For programs of a real machine, whose Z0 is the top of its travel, set MEMORY G54
; (and the other offsets the programs use) in your copy to where the work's zero lies in the
; machine's coordinates and the Z stroke of the machine definition to its travel, and give the
; stock and SPECIFIED POINT as machine positions.
NAME(MAX20)=HANUC
UNIT = 1/1000
DECIMAL POINT = NORMAL
INITIAL PLANE = XY
RETURN LEVEL = G98
R-TOLERANCE = 0.02
TOOL OFFSET MEMORY = C
; The program index of the NC file (1): M98 P runs a program of the same file (an O number
; after M30, ending with M99), M02 and M30 end the main program, GOTO jumps to its N number.
; Without it (0) the file runs from top to bottom and M98 P is skipped.
NO60_BIT2 = 1
MEMORY G54= (0,0,0,0,0)
MEMORY G55= (0,0,0,0,0)
MEMORY G56= (0,0,0,0,0)
MEMORY G57= (0,0,0,0,0)
MEMORY G58= (0,0,0,0,0)
MEMORY G59= (0,0,0,0,0)
MEMORY H01= 0.0
MEMORY H02= 0.0
MEMORY H03= 0.0
MEMORY H04= 0.0
MEMORY H05= 0.0
MEMORY H06= 0.0
MEMORY H07= 0.0
MEMORY H08= 0.0
MEMORY H09= 0.0
MEMORY H10= 0.0
MEMORY D01= 0.0
MEMORY D02= 0.0
MEMORY D03= 0.0
MEMORY D04= 0.0
MEMORY D05= 0.0
MEMORY D06= 0.0
MEMORY D07= 0.0
MEMORY D08= 0.0
MEMORY D09= 0.0
MEMORY D10= 0.0

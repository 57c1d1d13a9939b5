; A Fanuc-style controller: G-code of the common dialect, metric input with a least increment
; of 0.001 mm, the XY plane at start, the G54 - G59 work offsets (all at the machine origin) and
; tool length and radius offsets H01 - H10, D01 - D10 (all 0). Copy it and name your copy in
; velmor.ini (CONTROLLER_TABLE) or on the command line (-C file) for your own controller.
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

#!/usr/bin/env python3
# Writes the seed inputs of the fuzz targets (tests/data/fuzz/<target>/seed_*) from the test
# fixtures and from the file layouts; run from the repository root. Inputs that once failed
# (tests/data/fuzz/<target>/regress_*) and the seeds made by the program's own writers
# (seed_*_program.*, seed_lzms.dmez: velmor-batch -D box or -DZ cylinder -O file) are kept by
# hand and never touched here.
import os
import re
import struct
import zlib

ROOT = os.path.join('tests', 'data')
OUT = os.path.join(ROOT, 'fuzz')


def put(target, name, data):
    folder = os.path.join(OUT, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode('latin-1')
    with open(os.path.join(folder, 'seed_' + name), 'wb') as f:
        f.write(data)


def fixture(*parts):
    with open(os.path.join(ROOT, *parts), 'rb') as f:
        return f.read()


# ---- NC programs: the [nc] part of every golden case, by dialect, and a few of each dialect.
def golden_programs():
    folder = os.path.join(ROOT, 'nc')
    for name in sorted(os.listdir(folder)):
        if not name.endswith('.case'):
            continue
        text = open(os.path.join(folder, name), encoding='latin-1').read()
        product = re.search(r'^PRODUCT=(\w+)', text, re.M)
        nc = re.search(r'^\[nc\]\n(.*?)(?=^\[)', text, re.M | re.S)
        if nc:
            yield (product.group(1) if product else 'FANUC'), name[:-5] + '.nc', nc.group(1)


DIALECT_TARGET = {'FANUC': 'nc_fanuc', 'OSP': 'nc_osp', 'MAZAK': 'nc_mazak', 'SIEMENS': 'nc_siemens',
                  'HEIDENHAIN': 'nc_heidenhain'}

for product, name, text in golden_programs():
    put(DIALECT_TARGET[product], name, text)

put('nc_fanuc', 'five_axis.nc',
    '%\nO0002\nG90 G54 G17\nT2 M6\nG43 H2 Z50.\nS4000 M3\nG0 X10. Y10. A0 C0\nG43.4 H2\n'
    'G1 X5. Y5. Z-1. A-30. C45. F500\nX15. A-10. C90.\nG49\nG68.2 X0 Y0 Z0 I0 J45. K0\nG53.1\n'
    'G1 X2. Y2. Z-1.\nG69\nG10 L2 P1 X1. Y2. Z3.\nG54.1 P3\nG52 X1.\nG51 X0 Y0 P2.\nG50\n'
    'G65 P9000 A1.\nGOTO 10\nG0 X99.\nN10 M30\n%\n')
put('nc_fanuc', 'milling.nc',
    '%\nO0001\nG90 G54 G17\nT1 M6\nG43 H1 Z50.\nS1000 M3\nG0 X0 Y0\nG1 Z-1. F100\n'
    'G2 X10. Y0 I5. J0\nG3 X0 Y0 R-5.\nG0 Z5.\nG81 X20. Y0 Z-5. R2. F80\nX30.\nG83 X40. Q1. K2\n'
    'G80\nG68 X0 Y0 R45.\nG1 X5.\nG69\nG41 D1 X10. Y10.\nG1 X15.\nG40 X20.\nM98 P1000\nM30\n'
    'O1000\nG91 G1 X1.\nM99\n%\n')
put('nc_osp', 'calls.nc',
    '$O1234%\nO1234\nG15 H1\nG90 G0 X0 Y0 Z50.\nG56 H1 Z10.\nCALL OSUB\nG81 X10. Y0 Z-5. R2. F100\n'
    'G83 X20. I1. J2. K3.\nG80\nG11 P45. X0 Y0\nG1 X5. F100\nG10\nG126 X10. Y0 I5. J0 B30.\n'
    'G16 H2 X1.\nG137 C10.\nG136\nGOTO NEND\nG0 X99.\nNEND M02\nOSUB\nG91 G1 X1.\nRTS\n%\n')
put('nc_mazak', 'tilted.nc',
    '%\nO3000\nG90 G54 G17\nT1 M6\nG43 H1 Z50.\nS2000 M3\nG0 X10. Y10.\nG68.2 X0 Y0 Z0 I0 J30. K0\n'
    'G53.1\nG1 Z-1. F300\nX15.\nG69\nG0 A-20. C30.\nG43.4 H1\nG1 X5. Y5. Z-1. A-10. C60. F400\n'
    'G49\nG2 X15. Y5. I5. J0\nG81 X5. Y15. Z-3. R2. F100\nG80\nM30\n%\n')
put('nc_siemens', 'basic.nc',
    '%_N_MAIN_MPF\nG17 G90 G54 ; comment\nT="MILL10" M6\nD1\nG0 X0 Y0 Z50. S2000 M3\nTRAORI\n'
    'G1 X10. Y0 Z0 A3=0 B3=0 C3=1 F500\nORIEULER A2=10 B2=20 C2=0\n'
    'CYCLE800(1,"TC1",0,57,0,0,0,0,30,0,0,0,0,1)\nG2 X20. Y0 I5. J0\nTRAFOOF\nG4 F2\nSUPA Z0\n'
    'R1=5 R2=R1*2\nCYCLE83(10,0,2,-5,,-1,,1,,,1,0)\nMCALL\nREPEAT\nM30\n')
put('nc_heidenhain', 'program.nc',
    'BEGIN PGM P1 MM\nBLK FORM 0.1 Z X+0 Y+0 Z-20\nBLK FORM 0.2 X+20 Y+20 Z+0\n'
    'TOOL CALL 1 Z S1000 DL+0.1 DR-0.05\nL Z+50 R0 FMAX M3\n'
    'CYCL DEF 200 DRILLING Q200=2 Q201=-10 Q206=150 Q202=5 Q211=0 Q203=+0 Q204=50\n'
    'L X+10 Y+10 R0 FMAX M99\nCC X+0 Y+0\nLP PR+20 PA+0 RL F200\nCP IPA+90 DR+\nC X+0 Y+20 DR-\n'
    'CYCL DEF 7.0 DATUM SHIFT\nCYCL DEF 7.1 X+10\nCYCL DEF 247 Q339=+1\n'
    'PLANE SPATIAL SPA+0 SPB+45 SPC+0 SEQ- TURN FMAX\nPLANE RESET STAY\nCALL PGM SUB1.H\n'
    'L X+0 Y+0 M91\nM128\nL X+1 B+30 C+10\nM129\n* note\nEND PGM P1 MM\n')

# ---- Definition files.
put('settings', 'batch.ini', fixture('batch', 'velmor.ini'))
put('settings', 'define.ini',
    '[Table]\r\nTOOL_TABLE=mill.ttl\r\nCONTROLLER_TABLE=mill.ctl\r\nMACHINE_TABLE=mill.mtl\r\n'
    'Target_LOGdir=logs\r\n[NCdata]\r\nTarget_NCdir=\r\n[Define]\r\nPITCH(WORK)=AUTO 20000\r\n'
    'PITCH(MOVE)=1.0\r\nMINIMUM PITCH(WORK)=0.5\r\nUNDO=3\r\nMAX MAGAZINE=50\r\nINTERFERENCE=TOOL\r\n'
    'ARBOR CHECK=YES\r\nHEIGHT CHECK=STOP\r\nHEIGHT CHECK TYPE=B\r\nCHIP-W CHECK=OUTPUT\r\n'
    'SPINDLE CHECK=YES,100,5000\r\nWORK MARGIN(X)=2\r\nWORK MARGIN(Y)=2\r\nWORK MARGIN(Z)=1\r\n'
    'WORK COLOR=(200,200,0)01\r\nPEN3 COLOR=(0,0,255)\r\nBACKGROUND=BLACK\r\n'
    'NEW CONTROL POINT=BOX-TOP\r\nSPECIFIED POINT=(1,2,3)\r\nTOOL CLEARANCE=0.2\r\n'
    'ARBOR CLEARANCE=1.0\r\nSKIP BLOCK=ON\r\nDIFFERENCE MARGIN=0.1\r\nLIGHT VECTOR=(1,1,1)\r\n'
    'STL MATRIX=\r\nMULTI THREAD=ON\r\nVOLUME UNIT=CM\r\n[OUTPUTdata]\r\nNAMING MODE(VERIFY)=AUTO\r\n')
put('colors', 'all.ctc',
    'WORK COLOR=(255,0,0)01\nPENKI COLOR=(1,2,3)\nTOOL-TOP COLOR=WHITE\nTOOL-SIDE COLOR=BLACK\n'
    'ARBOR COLOR=(10,20,30)\nHEAD COLOR=(-1,999,5)\nHEAD1 COLOR=(1,1,1)\nHEAD2 COLOR=(2,2,2)\n'
    'TABLE COLOR=(3,3,3)\nTABLE1 COLOR=(4,4,4)\nTABLE2 COLOR=(5,5,5)\nVICE COLOR=(6,6,6)\n'
    'BASIC COLOR=(7,7,7)\nTOP-PATH COLOR=(8,8,8)\nCUT-PATH COLOR=(9,9,9)\n'
    'CONSTRUCTION COLOR=(10,10,10)\nBACKGROUND COLOR=(11,11,11)\nPEN15 COLOR=(12,12,12)10\n'
    'PEN10 COLOR=(13,13,13)\nPEN1 COLOR=(14,14,14)00\n')
put('tools', 'all_kinds.ttl', fixture('tools', 'all_kinds.ttl'))
put('tools', 'batch.ttl', fixture('batch', 'tools.ttl'))
put('arbors', 'holder.atl', fixture('tools', 'holder.atl'))
put('arbors', 'forms.atl', 'ARBOR 40, 50, 60, 30\nARBOR2 40, 50, 30, 0, 0\nARBOR3 40, 50, 1, 30, 0, 0, 0\n')
put('dxf', 'outline.dxf', fixture('tools', 'outline.dxf'))
# Damaged numbers the readers refuse, and lines that begin with NUL bytes.
put('tools', 'values_refused.ttl',
    'ARBOR 40, 1e400\nMAGAZINE 1 FLAT -10, 30\nLENGTH -80 ARBOR2 40, 50, -30, 0, 0\n'
    'MAGAZINE 2 T-THROW 20;-22, 3, 2, 1, 8 SHIFT 1e39 LAYOUT1 1, 1e400, 3\nI 1\n')
put('tools', 'nul_led.ttl', '\0MAGAZINE 1 FLAT 10, 30\n\0LENGTH 80\nI 1\n')
put('arbors', 'values_refused.atl', '# holder\nARBOR3 40, 50, 1e400, -30, 0, 0, 0\n')
put('dxf', 'values_refused.dxf',
    fixture('tools', 'outline.dxf').replace(b'10\r\n100\r\n', b'10\r\nnan\r\n', 1)
    .replace(b'40\r\n1\r\n', b'40\r\n1e400\r\n', 1))
put('controller', 'nul_led.ctl', '\0hello world\n\0nothing\n')
put('machine', 'nul_led.mtl', '\0' * 100)
put('colors', 'nul_led.ctc', '\0WORK COLOR=(255,0,0)\n')
put('settings', 'pitches_refused.ini', '[Define]\nPITCH(WORK)=inf\nPITCH(MOVE)=nan\nMINIMUM PITCH(WORK)=-1\n')
for name in ('fanuc.ctl', 'osp.ctl', 'heidenhain.ctl', 'siemens.ctl'):
    put('controller', name, fixture('machine', name))
put('controller', 'mill.ctl', fixture('batch', 'mill.ctl'))
for name in ('mill3.mtl', 'head5.mtl', 'table5.mtl'):
    put('machine', name, fixture('machine', name))
put('machine', 'mill.mtl', fixture('batch', 'mill.mtl'))
put('machine', 'vice.mtl', 'NAME=V\nVICE MODEL = vice.stl\nTABLE1 MODEL = table.stl\nBASIC MODEL = vice.stl\n'
    'ROTARY TYPE = MIX\nROTARY AXIS1 = B\nROTARY AXIS2 = C\n')


# ---- STL: a box in ASCII, binary and byte-swapped binary, and the fixtures.
def box_facets(lo, hi):
    faces = [((0, 2, 3, 1), (0, 0, -1)), ((4, 5, 7, 6), (0, 0, 1)), ((0, 1, 5, 4), (0, -1, 0)),
             ((2, 6, 7, 3), (0, 1, 0)), ((0, 4, 6, 2), (-1, 0, 0)), ((1, 3, 7, 5), (1, 0, 0))]
    corner = lambda c: tuple(hi[a] if c >> a & 1 else lo[a] for a in range(3))
    for quad, n in faces:
        for tri in ((quad[0], quad[1], quad[2]), (quad[0], quad[2], quad[3])):
            yield n, [corner(c) for c in tri]


def ascii_stl(facets):
    s = 'solid box\n'
    for n, vs in facets:
        s += '  facet normal %g %g %g\n    outer loop\n' % n
        for v in vs:
            s += '      vertex %g %g %g\n' % v
        s += '    endloop\n  endfacet\n'
    return s + 'endsolid box\n'


def binary_stl(facets, swapped=False):
    facets = list(facets)
    e = '>' if swapped else '<'
    out = b'binary box'.ljust(80, b' ') + struct.pack(e + 'I', len(facets))
    for n, vs in facets:
        out += struct.pack(e + '12f', *n, *[c for v in vs for c in v]) + b'\0\0'
    return out


BOX = ((2, 2, -8), (18, 18, 0))
put('stl', 'box_ascii.stl', ascii_stl(box_facets(*BOX)))
put('stl', 'box_binary.stl', binary_stl(box_facets(*BOX)))
put('stl', 'box_swapped.stl', binary_stl(box_facets(*BOX), swapped=True))
put('stl', 'vertex_refused.stl',
    'solid v\nfacet normal 0 0 1\nouter loop\nvertex abc 10 0\nvertex 10 0\nvertex\nendloop\nendfacet\n'
    'facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\0 \nvertex 0 1 0\nendloop\nendfacet\nendsolid v\n')
for name in ('basic.stl', 'head.stl', 'table1.stl', 'vice.stl'):
    put('stl', name, fixture('machine', name))
put('stl', 'wedge.stl', fixture('tools', 'wedge.stl'))
put('stl', 'cut_in_first_facet.stl', 'solid box\nfacet normal 0 0 0\nouter loop\nvertex 0 0 -')

# ---- Stock files.
for name in ('legacy.zev', 'placed_w.zev'):
    put('stock_zev', name, fixture('models', name))
# Placed beyond the range of stocks: the corner at 200000, the origin at 1e300.
far = bytearray(fixture('models', 'placed_w.zev'))
far[128:136] = struct.pack('<d', 200000.0)
far[84:92] = struct.pack('<d', 1e300)
put('stock_zev', 'far.zev', bytes(far))
# An orientation that cannot be inverted: all zeros, and one row of zeros.
folded = bytearray(fixture('models', 'placed_w.zev'))
folded[12:84] = bytes(72)
put('stock_zev', 'orientation_zero.zev', bytes(folded))
folded[12:84] = struct.pack('<9d', 0, 1, 0, -1, 0, 0, 0, 0, 0)
put('stock_zev', 'orientation_flat.zev', bytes(folded))


def dmf(nx, ny, heights, scale=0.0, k=0, single=False, pitch=1.0, base=-10.0):
    head = b'DMF HEIGHTFIELD '[:16]
    head += struct.pack('<12d', 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.0, 0.0, 0.0)
    head += struct.pack('<iii', nx, ny, 1) + struct.pack('<d', pitch) + struct.pack('<d', 0.0)
    head += struct.pack('<d', scale) + struct.pack('<ii', k, 1 if single else 0)
    cells = 1 if single else nx * ny
    form = '<%df' % cells if scale == 0.0 else '<%di' % cells
    body = struct.pack(form, *heights[:cells])
    if k >= 1:
        body += bytes((16 * (i % 16)) for i in range(cells))
    if k >= 2:
        body += struct.pack('<%di' % cells, *range(cells))
    body += struct.pack('<ii', 0, 0)
    body += struct.pack('<f', base) if scale == 0.0 else struct.pack('<i', int(base / scale))
    return head + body


put('stock_dmf', 'float.dmf', dmf(4, 3, [float(i % 4) - 2.0 for i in range(12)]))
put('stock_dmf', 'scaled_ids.dmf', dmf(3, 3, [i * 100 for i in range(9)], scale=0.01, k=2, base=-5.0))
put('stock_dmf', 'single.dmf', dmf(5, 4, [0.0], single=True, k=1))
# Beyond the range of stocks: the lowest X at 200000, and 7 cells of 20000.
far_dmf = bytearray(dmf(5, 4, [0.0], single=True, k=1))
far_dmf[88:96] = struct.pack('<d', 200000.0)
put('stock_dmf', 'far.dmf', bytes(far_dmf))
put('stock_dmf', 'wide.dmf', dmf(7, 4, [0.0], single=True, k=1, pitch=20000.0))


def stored_container(plain, block=65536):
    head = bytearray(24)
    head[0:4] = bytes((0x0A, 0x51, 0xE5, 0xC0))
    head[4:6] = struct.pack('<H', 24)
    head[7] = 5
    head[8:16] = struct.pack('<Q', len(plain))
    head[16:20] = struct.pack('<I', block)
    head[6] = zlib.crc32(bytes(head[7:24]), zlib.crc32(bytes(head[0:6]))) & 0xFF
    out = bytes(head)
    for at in range(0, len(plain), block):
        part = plain[at:at + block]
        out += struct.pack('<I', len(part)) + part
    return out


put('stock_dmez', 'stored.dmez', stored_container(fixture('models', 'placed_w.zev')))
put('stock_dmfz', 'stored.dmfz', stored_container(dmf(4, 3, [float(i % 4) - 2.0 for i in range(12)]), block=64))

# ---- Automation.
put('script', 'demo.mac', open(os.path.join('examples', 'demo', 'demo.mac'), 'rb').read())
put('script', 'every_keyword.mac',
    '# every keyword once\nSET_PITCH 1.0, 1.0\nSET_WORK_PITCH 1.0\nSET_MOVE_PITCH 0.5\n'
    'SET_INTERFERENCE_CHECK YOYY\nSET_MACHINE_CHECK\nLOAD_TTL mill.ttl\nLOAD_CTL mill.ctl\n'
    'LOAD_MTL mill.mtl\nLOAD_WORK "stock.zev"\nSELECT_NCDATA part.nc\nVERIFY\nCUT(REAL)\nCONTINUE\n'
    'UNDO\nCUT(SKIP)\nCONTINUE\nCUT(RESULT) SILENT\nCONTINUE\nKEY F6\nKEY F1\nKEY X\nKEY M\n'
    'SAVE_WORK out.zev\nSAVE_WORK "out.stl,b"\nSAVE_WORK out.stl,b2\nSAVE_WORK out.dmez\n'
    'SAVE_WORK $(workdir)x\nSELECT_BASIC_MODEL part.stl\nDIFF -0.2N5K,0.1\nDIFF\n'
    'MINIMIZE_WINDOW\nMAXIMIZE_WINDOW\nRESTORE_WINDOW\nSLEEP 1\nEXEC true\nVERIFY SILENT\n'
    'LOAD_WORK part.stl\nSAVE_IMAGE out.png\nEXIT\n')
put('script', 'pitches_refused.mac', 'SET_PITCH 0.5,inf\nSET_PITCH 0.5,nan\nSET_WORK_PITCH 1e400\nSET_MOVE_PITCH 0\n')
put('script', 'stl_stock.mac', 'LOAD_WORK part.stl\nSELECT_NCDATA part.nc\nCUT(REAL)\nSAVE_WORK o.stl\n')
put('script', 'lines_refused.mac',
    'CUT(REAL)\nSELECT_NCDATA part.nc\n\0CUT(REAL)\nSAVE_WORK a\0.zev\nKEYX foo\nKEY  Q\n'
    'SET_INTERFERENCE_CHECKX YYYY\nSAVE_WORK b.zev\nEXIT\n')
put('script', 'diff_not_finite.mac', 'SELECT_BASIC_MODEL part.stl\nDIFF +nanH\nDIFF -1e400N\nDIFF +0.1H,inf\n'
    'DIFF +1e308HP\nSAVE_WORK o.zev\n')
put('command_line', 'cut.txt', 'part.nc -X6 -D "(0,0,-10,20,20,0)" -O out.zev')
put('command_line', 'script.txt', 'job.mac -D "(0,0,-20,100,80,0)"')
put('command_line', 'convert.txt', 'stock.zev -O stock.stl,b')
put('command_line', 'options.txt',
    'part.nc mill.ttl mill.ctl mill.mtl velmor.ini -T mill.ttl,2 -S M(0,0,100) -P (1,0.5) -V -VA '
    '-X40n -XM (1,2,3) -K part.stl,W -XD +0.5H -G 1 -F 12 -N')
put('command_line', 'cylinder.txt', 'part.nc -X5 -DZ (10,10,-10,10,10,4) -XR Z30 -XP P -O c.dmez')
put('command_line', 'option_words.txt', 'part.nc -X6 -O -D(0,0,-10,20,20,0) -K -T -I -IC -C -M -D -O-x')
put('command_line', 'stl_stock.txt', '-D "part.stl,MX10,S(1,1,1)(0,0,0)" -X6 part.nc -O o.stl,b2')
put('command_line', 'not_finite.txt', 'stock.zev -K part.stl,MXnan,MY1e400 -XD +nanH5K,inf -O o.zev')
put('command_line', 'moved_far.txt', 'stock.zev -XM (200000,0,-1e5) -O o.zev')

# ---- Other files.
put('messages', 'batch.mes', fixture('batch', 'velmor5000.mes'))
put('messages', 'shipped.mes', open(os.path.join('res', 'velmor5000.mes'), 'rb').read())
put('verify_form', 'batch.def', fixture('batch', 'verify_form.def'))
put('verify_form', 'every_word.def',
    '<<< $NC >>> $CTL $MTL $TTL $LINES $SIZE\n$LEN $LEN2 $TIME $TIM $TIMEF $MIN $MAX\n'
    '$MINF $MAXF $MAXF2 $MAXS $RAPIDF $RAPIDFEEDRATE $VOLUME\n$TCODE $HCODE $DCODE $GCODE $GCODEW $MCODE\n'
    '$WK $EXOFS $G5 $RF12 $E $W $NO $$ $\n')
put('stl_matrix', 'identity.txt', '1\n0\n0\n0\n1\n0\n0\n0\n1\n0\n0\n0\n')
put('stl_matrix', 'turned.txt', '0\n1\n0\n-1\n0\n0\n0\n0\n1\n10\n20\n-5\n')
put('stl_matrix', 'scaled_mirrored.txt', '-2\n0\n0\n0\n1\n0\n0\n0\n0.5\n10\n20\n-5\n')
put('stl_matrix', 'flat.txt', '1\n0\n0\n0\n1\n0\n0\n0\n1e-10\n0\n0\n0\n')
put('stl_matrix', 'far.txt', '1\n0\n0\n0\n1\n0\n0\n0\n1\n200000\n0\n0\n')

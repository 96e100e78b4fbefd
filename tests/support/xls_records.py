"""A reader of the records of a binary workbook's 'Workbook' stream (through python3-olefile) and of
the drawing records they carry, for the tests that check what a saved file holds where no other
program reports it: sheet drawings and their shapes' options, OBJ sub-records, text box texts and
the drawings of header and footer pictures. The tests' scripts start with kXlsRecordsImport
(XlsRecordsScript.h), which puts this folder on the path and imports it as `xls`."""
import collections
import struct

import olefile

# One record: the substream it stands in (0 the globals, 1 the first sheet, counted by the BOF
# records outside any other), its id and body, and for a CONTINUE record the id of the record it
# carries on (its own id for any other).
Record = collections.namedtuple('Record', 'sheet id body of')

MSODRAWING, CONTINUE, OBJ, TXO, HFPICTURE = 0xEC, 0x3C, 0x5D, 0x1B6, 0x866


def records(path):
    """Every record of the file's Workbook stream in order."""
    data = olefile.OleFileIO(path).openstream('Workbook').read()
    out, p, sheet, depth, last = [], 0, -1, 0, None
    while p + 4 <= len(data):
        rid, size = struct.unpack_from('<HH', data, p)
        if rid == 0x809:
            if depth == 0:
                sheet += 1
            depth += 1
        if rid == 0x0A:
            depth -= 1
        if rid != CONTINUE:
            last = rid
        out.append(Record(sheet, rid, data[p + 4:p + 4 + size], last))
        p += 4 + size
    return out


def drawing(recs, sheet=None):
    """The drawing records of a sheet (of every sheet when None): the MSODRAWING records with the
    CONTINUE records that carry them on, joined."""
    return b''.join(r.body for r in recs if r.of == MSODRAWING and sheet in (None, r.sheet))


def header_drawing(recs, sheet=None):
    """The drawing of a sheet's header and footer pictures (of the globals: the picture store) from
    its HFPicture records, which carry it after their 14 bytes of frame and flags."""
    return b''.join(r.body[14:] for r in recs if r.id == HFPICTURE and sheet in (None, r.sheet))


def escher(data, start=0, end=None, level=0):
    """Each drawing record in document order as (level, header word, id, body): the level counts the
    containers around it, and every container's records follow it."""
    end = len(data) if end is None else end
    while start + 8 <= end:
        pre, rid, size = struct.unpack_from('<HHI', data, start)
        yield level, pre, rid, data[start + 8:start + 8 + size]
        if pre & 0xF == 0xF:
            yield from escher(data, start + 8, start + 8 + size, level + 1)
        start += 8 + size


def shapes(data):
    """Each shape container (0xF004) as (level, its records as (header word, id, body)); the level
    counts the containers around it. Records inside a shape are not shapes of their own."""
    inside = None
    for level, pre, rid, body in escher(data):
        if inside is not None and level > inside[0]:
            if level == inside[0] + 1:
                inside[1].append((pre, rid, body))
            continue
        if inside is not None:
            yield inside
            inside = None
        if rid == 0xF004:
            inside = (level, [])
    if inside is not None:
        yield inside


# The properties whose complex value is an array: a header of element count, allocated count and
# element size (0xFFF0 for points of two 16-bit values), then the elements.
ARRAYS = {0x145, 0x146, 0x151, 0x152, 0x153, 0x154, 0x155, 0x156, 0x157, 0x158, 0x197, 0x1C5, 0x341}


def options(body, count):
    """A shape's property table (0xF00B, `count` properties): id -> value, complex values as their
    bytes. An array's size may leave out its 6-byte header (as LibreOffice writes it): the header
    says how long it is."""
    out, extra = {}, count * 6
    for i in range(count):
        pid, value = struct.unpack_from('<HI', body, i * 6)
        if pid & 0x8000:
            if (pid & 0x3FFF) in ARRAYS and value and extra + 6 <= len(body):
                n, _, size = struct.unpack_from('<HHH', body, extra)
                value = 6 + n * (4 if size == 0xFFF0 else size)
            out[pid & 0x3FFF] = body[extra:extra + value]
            extra += value
        else:
            out[pid & 0x3FFF] = value
    return out


def text(value):
    """A complex property's UTF-16 text without its closing zero."""
    return value.decode('utf-16-le', 'replace').rstrip('\0')


def obj_parts(body):
    """The sub-records of an OBJ record as (type, size field, offset of the sub-record), up to its
    end; a list box's data (0x13) ends the walk, as its size field does not give its size."""
    at = 0
    while at + 4 <= len(body):
        ft, cb = struct.unpack_from('<HH', body, at)
        yield ft, cb, at
        if ft in (0, 0x13):
            return
        at += 4 + cb


def piece_text(body):
    """The text of a CONTINUE record after a TXO: a flag byte, then 16-bit or 8-bit characters."""
    return body[1:].decode('utf-16-le') if body[0] & 1 else body[1:].decode('latin-1')


def text_box_texts(path, charts_only=False):
    """The texts of the text boxes (TXO records with text) of the file in record order: the CONTINUE
    right after such a TXO holds its characters. With charts_only, only those inside chart
    sub-streams (from a BOF of type 0x20 to its EOF)."""
    every, kinds, texts = records(path), [], []
    for i, r in enumerate(every):
        if r.id == 0x809:
            kinds.append(struct.unpack_from('<H', r.body, 2)[0])
        elif r.id == 0x0A and kinds:
            kinds.pop()
        elif r.id == TXO and struct.unpack_from('<H', r.body, 10)[0] > 0:
            if not charts_only or (kinds and kinds[-1] == 0x20):
                texts.append(piece_text(every[i + 1].body))
    return texts

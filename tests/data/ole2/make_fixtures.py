#!/usr/bin/env python3
"""Writes the small compound files the compound-file tests read.

Each file is laid out here sector by sector, independently of the engine's writer, so that the
reader meets both ordinary files and the damaged ones it must refuse. Run from this folder:
    python3 make_fixtures.py
"""
import struct

FREESECT, ENDOFCHAIN, FATSECT, DIFSECT = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFC
NOSTREAM = 0xFFFFFFFF


def pattern(length, seed):
    return bytes((i * 7 + seed + i // 251) & 0xFF for i in range(length))


class Entry:
    def __init__(self, name, kind, data=b"", left=NOSTREAM, right=NOSTREAM, child=NOSTREAM):
        self.name, self.kind, self.data = name, kind, data
        self.left, self.right, self.child = left, right, child
        self.start, self.size = ENDOFCHAIN, 0


class Builder:
    def __init__(self, shift=9, cutoff=4096, fat_first=0, filler=0):
        """fat_first: FAT sectors placed first instead of last; filler: free sectors in front."""
        self.size = 1 << shift
        self.shift = shift
        self.cutoff = cutoff
        self.fat_first = fat_first
        self.sectors = [b"\0" * self.size] * (fat_first + filler)   # sector bytes
        self.fat = [FATSECT] * fat_first + [FREESECT] * filler        # one entry per sector

    def chain(self, data, fill=b"\0"):
        count = (len(data) + self.size - 1) // self.size
        first = len(self.sectors) if count else ENDOFCHAIN
        for i in range(count):
            block = data[i * self.size:(i + 1) * self.size]
            self.sectors.append(block + fill * (self.size - len(block)))
            self.fat.append(len(self.sectors) if i + 1 < count else ENDOFCHAIN)
        return first, count

    def build(self, entries, difat_free_slots=0, patch=None):
        """entries[0] is the root. patch(builder, header, fat_sector_numbers) may damage the file.
        With the FAT first the directory comes right after it, so that stream data ends the file."""
        per = self.size // 128
        dir_slots = (len(entries) + per - 1) // per
        if self.fat_first:
            dir_first = len(self.sectors)
            for i in range(dir_slots):
                self.sectors.append(b"")
                self.fat.append(len(self.sectors) if i + 1 < dir_slots else ENDOFCHAIN)
        mini, minifat = b"", []
        for e in entries[1:]:
            if e.kind != 2:
                continue
            e.size = len(e.data)
            if e.size >= self.cutoff:
                e.start, _ = self.chain(e.data)
            elif e.size:
                count = (e.size + 63) // 64
                e.start = len(minifat)
                for i in range(count):
                    minifat.append(len(minifat) + 1 if i + 1 < count else ENDOFCHAIN)
                mini += e.data + b"\0" * (count * 64 - e.size)
        root = entries[0]
        root.start, _ = self.chain(mini)
        root.size = len(mini)
        if not mini:
            root.start = ENDOFCHAIN
        minifat_first, minifat_count = self.chain(b"".join(struct.pack("<I", v) for v in minifat), b"\xff")
        directory = b""
        padded = entries + [None] * ((-len(entries)) % per)
        for e in padded:
            directory += self.entry_bytes(e)
        if self.fat_first:
            for i in range(dir_slots):
                self.sectors[dir_first + i] = directory[i * self.size:(i + 1) * self.size]
            dir_count = dir_slots
        else:
            dir_first, dir_count = self.chain(directory)
        # FAT sectors at the end, with the announced number of free DIFAT slots in front of them.
        per_fat = self.size // 4
        if self.fat_first:
            fat_count = self.fat_first
            fat_numbers = list(range(fat_count))
        else:
            fat_count = 1
            while (len(self.fat) + fat_count + per_fat - 1) // per_fat > fat_count:
                fat_count += 1
            fat_numbers = list(range(len(self.sectors), len(self.sectors) + fat_count))
            self.fat += [FATSECT] * fat_count
            self.sectors += [b""] * fat_count
        self.fat += [FREESECT] * (fat_count * per_fat - len(self.fat))
        header = {
            "dir_first": dir_first, "dir_count": dir_count if self.shift == 12 else 0,
            "minifat_first": minifat_first if minifat else ENDOFCHAIN, "minifat_count": minifat_count,
            "difat_first": ENDOFCHAIN, "difat_count": 0, "fat_count": fat_count,
            "difat": [FREESECT] * difat_free_slots + fat_numbers,
        }
        if patch:
            patch(self, header, fat_numbers)
        # FAT sectors reflect any patched entries.
        for i, n in enumerate(fat_numbers):
            self.sectors[n] = b"".join(struct.pack("<I", v) for v in self.fat[i * per_fat:(i + 1) * per_fat])
        return self.header_bytes(header) + b"".join(self.sectors)

    def entry_bytes(self, e):
        if e is None:
            return b"\0" * 64 + struct.pack("<HBBIII", 0, 0, 0, NOSTREAM, NOSTREAM, NOSTREAM) + b"\0" * 48
        name = e.name.encode("utf-16-le") + b"\0\0"
        raw = name + b"\0" * (64 - len(name))
        raw += struct.pack("<HBBIII", len(name), e.kind, 1, e.left, e.right, e.child)
        raw += b"\0" * 16 + b"\0" * 4 + b"\0" * 16
        raw += struct.pack("<IQ", e.start, e.size)
        return raw

    def header_bytes(self, h):
        raw = bytes.fromhex("D0CF11E0A1B11AE1") + b"\0" * 16
        raw += struct.pack("<HHHHH", 0x3E, 3 if self.shift == 9 else 4, 0xFFFE, self.shift, 6)
        raw += b"\0" * 6
        raw += struct.pack("<IIIIIIIII", h["dir_count"], h["fat_count"], h["dir_first"], 0, self.cutoff,
                           h["minifat_first"], h["minifat_count"], h["difat_first"], h["difat_count"])
        difat = (h["difat"] + [FREESECT] * 109)[:109]
        raw += b"".join(struct.pack("<I", v) for v in difat)
        return raw + b"\0" * (self.size - len(raw))


def tree(names_and_data):
    """A root whose children are linked as a chain of right siblings, in the given order."""
    entries = [Entry("Root Entry", 5)]
    for i, (name, kind, data) in enumerate(names_and_data):
        entries.append(Entry(name, kind, data, right=i + 2 if i + 1 < len(names_and_data) else NOSTREAM))
    entries[0].child = 1
    return entries


def sizes(shift=9):
    # 1 Sub (storage, child 2) -> 2 Workbook inside Sub; 3 Big; 4 Small; 5 Workbook; 6 \x05SummaryInformation
    e = [Entry("Root Entry", 5, child=1),
         Entry("Sub", 1, right=3, child=2),
         Entry("Workbook", 2, pattern(100, 9)),
         Entry("Big", 2, pattern(4096, 1), right=4),
         Entry("Small", 2, pattern(4095, 2), right=5),
         Entry("Workbook", 2, pattern(5000, 3), right=6),
         Entry("\x05SummaryInformation", 2, pattern(300, 4)),
         Entry("Caf\u00e9", 2, pattern(10, 5))]
    e[6].right = 7
    return Builder(shift).build(e)


def fat_self_loop():
    # "Loop" has a chain whose second sector links to itself; "Fine" never uses that link.
    entries = tree([("Loop", 2, pattern(5000, 1)), ("Fine", 2, pattern(4200, 2))])

    def patch(b, header, fats):
        second = entries[1].start + 1
        b.fat[second] = second
    return Builder().build(entries, patch=patch)


def shared_link():
    # The last sector of "One" links on to the second sector of "Two" (instead of ending its
    # chain). Loaded in sector order, that link comes first: the one out of "Two"'s first sector
    # is the second link to the same sector.
    entries = tree([("One", 2, pattern(4096, 1)), ("Two", 2, pattern(4096, 2))])

    def patch(b, header, fats):
        b.fat[entries[1].start + 7] = entries[2].start + 1
    return Builder().build(entries, patch=patch)


def free_difat_slot():
    # 256 free sectors first, so that the stream lies in sectors 256.. described by the third FAT
    # sector. The second FAT sector (all free) is listed in the DIFAT as a free slot.
    def patch(b, header, fats):
        header["difat"] = [fats[0], FREESECT, fats[2]]
        header["fat_count"] = 2
    return Builder(filler=256).build(tree([("Workbook", 2, pattern(4500, 6))]), patch=patch)


def difat_ends_early():
    def patch(b, header, fats):
        header["difat_count"] = 2   # announced, but the chain starts with end of chain
    return Builder().build(tree([("Workbook", 2, pattern(4500, 6))]), patch=patch)


def minifat_ends_early():
    def patch(b, header, fats):
        header["minifat_count"] = 3
    return Builder().build(tree([("Tiny", 2, pattern(100, 6))]), patch=patch)


def directory_loop():
    entries = tree([("A", 2, pattern(10, 1)), ("B", 2, pattern(10, 2)), ("C", 2, pattern(10, 3))])
    entries[3].right = 1            # C -> A: the sibling chain runs in a circle
    return Builder().build(entries)


def truncated():
    # The stream's sectors are the file's last; its last sector (392 bytes of data) is cut 200 bytes
    # short by the end of the file, and 2 stale bytes follow in memory were the cut not zero-filled.
    entries = [Entry("Root Entry", 5, child=1), Entry("Workbook", 2, pattern(5000, 8))]
    raw = Builder(fat_first=1).build(entries)
    return raw[:-200]


def workbook_stream():
    # The workbook stream of a small real workbook (two sheets of texts and numbers).
    import olefile
    with olefile.OleFileIO("../real/msoffcrypto/plain.xls") as ole:
        return ole.openstream("Workbook").read()


def cut_property_stream():
    # A workbook whose last stream, a 4096-byte property stream, ends the file; some writers leave
    # such a file cut inside its last sector: here 100 bytes are left of the last 512.
    entries = tree([("Workbook", 2, workbook_stream()), ("\x05DocumentSummaryInformation", 2, pattern(4096, 7))])
    return Builder(fat_first=1).build(entries)[:-412]


def bad_shift():
    raw = bytearray(Builder().build(tree([("Workbook", 2, pattern(4500, 6))])))
    raw[30] = 10
    return bytes(raw)


def storage_without_small_streams():
    e = [Entry("Root Entry", 5, child=1),
         Entry("_VBA_PROJECT_CUR", 1, right=3, child=2),
         Entry("Module", 2, pattern(5000, 1)),
         Entry("Workbook", 2, pattern(4096, 2), right=4),
         Entry("Tiny", 2, pattern(50, 3))]
    return Builder().build(e)


FIXTURES = {
    "sizes.cfb": sizes(),
    "sizes-v4.cfb": sizes(12),
    "fat-self-loop.cfb": fat_self_loop(),
    "fat-shared-link.cfb": shared_link(),
    "free-difat-slot.cfb": free_difat_slot(),
    "difat-ends-early.cfb": difat_ends_early(),
    "minifat-ends-early.cfb": minifat_ends_early(),
    "directory-loop.cfb": directory_loop(),
    "bad-shift.cfb": bad_shift(),
    "truncated.cfb": truncated(),
    "cut-property-stream.xls": cut_property_stream(),
    "storage-without-small-streams.cfb": storage_without_small_streams(),
}

if __name__ == "__main__":
    for name, raw in FIXTURES.items():
        with open(name, "wb") as f:
            f.write(raw)

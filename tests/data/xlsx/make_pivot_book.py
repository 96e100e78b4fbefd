#!/usr/bin/python3
"""Writes pivot.xlsx: a sheet "Data" (A1:C10, a header and nine rows) and a sheet "Pivot" holding a
pivot table over it, whose cache names its source sheet as "data" (another letter case, as a file
may) and whose root carries refreshOnLoad="0" and the relationship to its records. A second cache
of the same book has a cacheSource of type external, kept whole, and a third a scenario source
given as an empty element; the pivot table uses the first, a second table on the same sheet the
third.

And pivot_links.xlsx, the same two sheets with caches that tables use, or not: two caches of id 5
(sources A1:C10 and A1:C5 of "Data"), one of id 8 that no table uses and one of id 9 over outside
data that no table uses either; the pivot table names id 5, its relationship points at the first
cache of that id; a second table names id 99, which no cache has."""
import sys
import zipfile

MAIN = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PKG = 'http://schemas.openxmlformats.org/package/2006/relationships'
CT = 'application/vnd.openxmlformats-officedocument.spreadsheetml.'


def data_sheet():
    rows = ['<row r="1"><c r="A1" t="inlineStr"><is><t>Region</t></is></c><c r="B1" t="inlineStr"><is><t>Item</t></is></c>'
            '<c r="C1" t="inlineStr"><is><t>Amount</t></is></c></row>']
    for r in range(2, 11):
        region = 'North' if r % 2 else 'South'
        rows.append(f'<row r="{r}"><c r="A{r}" t="inlineStr"><is><t>{region}</t></is></c>'
                    f'<c r="B{r}" t="inlineStr"><is><t>Item{r}</t></is></c><c r="C{r}"><v>{r * 10}</v></c></row>')
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="{MAIN}" xmlns:r="{REL}">'
            f'<dimension ref="A1:C10"/><sheetData>{"".join(rows)}</sheetData></worksheet>')


PIVOT_SHEET = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="{MAIN}" xmlns:r="{REL}">'
               '<sheetData><row r="3"><c r="A3" t="inlineStr"><is><t>Region</t></is></c></row></sheetData></worksheet>')

CACHE1 = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotCacheDefinition xmlns="{MAIN}" '
          f'xmlns:r="{REL}" r:id="rId1" refreshOnLoad="0" createdVersion="6" refreshedVersion="6" recordCount="9">'
          '<cacheSource type="worksheet"><worksheetSource ref="A1:C10" sheet="data"/>'
          '<extLst><ext uri="{00000000-0000-0000-0000-000000000001}"/></extLst></cacheSource>'
          '<cacheFields count="3"><cacheField name="Region" numFmtId="0"><sharedItems count="2"><s v="North"/><s v="South"/>'
          '</sharedItems></cacheField><cacheField name="Item" numFmtId="0"><sharedItems/></cacheField>'
          '<cacheField name="Amount" numFmtId="0"><sharedItems containsSemiMixedTypes="0" containsString="0" '
          'containsNumber="1" containsInteger="1" minValue="20" maxValue="100"/></cacheField></cacheFields>'
          '</pivotCacheDefinition>')

CACHE2 = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotCacheDefinition xmlns="{MAIN}" '
          f'xmlns:r="{REL}" invalid="1" refreshOnLoad="1" recordCount="0">'
          '<cacheSource type="external" connectionId="1"><extLst><ext uri="{00000000-0000-0000-0000-000000000002}"/>'
          '</extLst></cacheSource><cacheFields count="1"><cacheField name="X" numFmtId="0"><sharedItems/></cacheField>'
          '</cacheFields></pivotCacheDefinition>')

CACHE3 = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotCacheDefinition xmlns="{MAIN}" '
          f'xmlns:r="{REL}" recordCount="0"><cacheSource type="scenario"/>'
          '<cacheFields count="1"><cacheField name="Y" numFmtId="0"><sharedItems/></cacheField></cacheFields>'
          '</pivotCacheDefinition>')

RECORDS = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotCacheRecords xmlns="{MAIN}" '
           f'xmlns:r="{REL}" count="0"/>')

def table(name, cache_id, ref):
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotTableDefinition xmlns="{MAIN}" '
            f'name="{name}" cacheId="{cache_id}" applyNumberFormats="0" applyBorderFormats="0" applyFontFormats="0" '
            'applyPatternFormats="0" applyAlignmentFormats="0" applyWidthHeightFormats="1" dataCaption="Values" '
            'updatedVersion="6" minRefreshableVersion="3" createdVersion="6" indent="0" outline="1" outlineData="1">'
            f'<location ref="{ref}" firstHeaderRow="1" firstDataRow="1" firstDataCol="1"/>'
            '<pivotFields count="3"><pivotField axis="axisRow" showAll="0"><items count="3"><item x="0"/><item x="1"/>'
            '<item t="default"/></items></pivotField><pivotField showAll="0"/><pivotField dataField="1" showAll="0"/>'
            '</pivotFields><rowFields count="1"><field x="0"/></rowFields><rowItems count="3"><i><x/></i><i><x v="1"/></i>'
            '<i t="grand"><x/></i></rowItems><colItems count="1"><i/></colItems>'
            '<dataFields count="1"><dataField name="Sum of Amount" fld="2" baseField="0" baseItem="0"/></dataFields>'
            '<pivotTableStyleInfo name="PivotStyleLight16" showRowHeaders="1" showColHeaders="1" showRowStripes="0" '
            'showColStripes="0" showLastColumn="1"/></pivotTableDefinition>')


def worksheet_cache(ref):
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotCacheDefinition xmlns="{MAIN}" '
            f'xmlns:r="{REL}" recordCount="0"><cacheSource type="worksheet"><worksheetSource ref="{ref}" sheet="Data"/>'
            '</cacheSource><cacheFields count="3"><cacheField name="Region" numFmtId="0"><sharedItems/></cacheField>'
            '<cacheField name="Item" numFmtId="0"><sharedItems/></cacheField><cacheField name="Amount" numFmtId="0">'
            '<sharedItems/></cacheField></cacheFields></pivotCacheDefinition>')


def workbook(caches):
    entries = ''.join(f'<pivotCache cacheId="{cache_id}" r:id="rId{n}"/>' for n, cache_id in caches)
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="{MAIN}" xmlns:r="{REL}">'
            '<sheets><sheet name="Data" sheetId="1" r:id="rId1"/><sheet name="Pivot" sheetId="2" r:id="rId2"/></sheets>'
            f'<pivotCaches>{entries}</pivotCaches></workbook>')


def rels(items):
    body = ''.join(f'<Relationship Id="{i}" Type="{t}" Target="{target}"/>' for i, t, target in items)
    return f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{PKG}">{body}</Relationships>'


OFFICE = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'


def content_types(caches, tables):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            f'<Override PartName="/xl/workbook.xml" ContentType="{CT}sheet.main+xml"/>'
            f'<Override PartName="/xl/worksheets/sheet1.xml" ContentType="{CT}worksheet+xml"/>'
            f'<Override PartName="/xl/worksheets/sheet2.xml" ContentType="{CT}worksheet+xml"/>'
            + ''.join(f'<Override PartName="/xl/pivotCache/pivotCacheDefinition{n}.xml" '
                      f'ContentType="{CT}pivotCacheDefinition+xml"/>' for n in range(1, caches + 1)) +
            f'<Override PartName="/xl/pivotCache/pivotCacheRecords1.xml" ContentType="{CT}pivotCacheRecords+xml"/>'
            + ''.join(f'<Override PartName="/xl/pivotTables/pivotTable{n}.xml" ContentType="{CT}pivotTable+xml"/>'
                      for n in range(1, tables + 1)) +
            '</Types>')


def book(caches, tables):
    """The parts of a book whose caches are (cache id, definition) and whose tables on "Pivot" are
    (definition, number of the cache part its relationship points at)."""
    parts = {
        '[Content_Types].xml': content_types(len(caches), len(tables)),
        '_rels/.rels': rels([('rId1', OFFICE + 'officeDocument', 'xl/workbook.xml')]),
        'xl/workbook.xml': workbook([(n + 3, cache_id) for n, (cache_id, _) in enumerate(caches, 1)]),
        'xl/_rels/workbook.xml.rels': rels(
            [('rId1', OFFICE + 'worksheet', 'worksheets/sheet1.xml'), ('rId2', OFFICE + 'worksheet', 'worksheets/sheet2.xml')]
            + [(f'rId{n + 3}', OFFICE + 'pivotCacheDefinition', f'pivotCache/pivotCacheDefinition{n}.xml')
               for n in range(1, len(caches) + 1)]),
        'xl/worksheets/sheet1.xml': data_sheet(),
        'xl/worksheets/sheet2.xml': PIVOT_SHEET,
        'xl/worksheets/_rels/sheet2.xml.rels': rels([(f'rId{n}', OFFICE + 'pivotTable', f'../pivotTables/pivotTable{n}.xml')
                                                     for n in range(1, len(tables) + 1)]),
    }
    for n, (definition, cache_part) in enumerate(tables, 1):
        parts[f'xl/pivotTables/pivotTable{n}.xml'] = definition
        parts[f'xl/pivotTables/_rels/pivotTable{n}.xml.rels'] = rels(
            [('rId1', OFFICE + 'pivotCacheDefinition', f'../pivotCache/pivotCacheDefinition{cache_part}.xml')])
    for n, (_, definition) in enumerate(caches, 1):
        parts[f'xl/pivotCache/pivotCacheDefinition{n}.xml'] = definition
    return parts


SALES_TABLE = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<table xmlns="{MAIN}" id="1" name="Sales" '
               'displayName="Sales" ref="A1:C10" totalsRowShown="0"><autoFilter ref="A1:C10"/><tableColumns count="3">'
               '<tableColumn id="1" name="Region"/><tableColumn id="2" name="Item"/><tableColumn id="3" name="Amount"/>'
               '</tableColumns><tableStyleInfo name="TableStyleMedium2" showFirstColumn="0" showLastColumn="0" '
               'showRowStripes="1" showColumnStripes="0"/></table>')

TABLE_CACHE = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotCacheDefinition xmlns="{MAIN}" '
               f'xmlns:r="{REL}" recordCount="0"><cacheSource type="worksheet"><worksheetSource name="Sales"/>'
               '</cacheSource><cacheFields count="3"><cacheField name="Region" numFmtId="0"><sharedItems/></cacheField>'
               '<cacheField name="Item" numFmtId="0"><sharedItems/></cacheField><cacheField name="Amount" numFmtId="0">'
               '<sharedItems/></cacheField></cacheFields></pivotCacheDefinition>')


def table_source_book():
    parts = book([(5, TABLE_CACHE)], [(table('PivotTable1', 5, 'A3:B6'), 1)])
    parts['xl/worksheets/sheet1.xml'] = data_sheet().replace(
        '</sheetData></worksheet>', '</sheetData><tableParts count="1"><tablePart r:id="rId1"/></tableParts></worksheet>')
    parts['xl/worksheets/_rels/sheet1.xml.rels'] = rels([('rId1', OFFICE + 'table', '../tables/table1.xml')])
    parts['xl/tables/table1.xml'] = SALES_TABLE
    parts['xl/worksheets/sheet2.xml'] = PIVOT_SHEET.replace(
        '</row></sheetData>', '<c r="D3"><f>SUM(Sales[Amount])</f><v>540</v></c></row></sheetData>')
    parts['[Content_Types].xml'] = parts['[Content_Types].xml'].replace(
        '</Types>', f'<Override PartName="/xl/tables/table1.xml" ContentType="{CT}table+xml"/></Types>')
    return parts


def write(path, parts):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            info = zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text)


def main(folder):
    parts = book([(5, CACHE1), (6, CACHE2), (7, CACHE3)],
                 [(table('PivotTable1', 5, 'A3:B6'), 1), (table('PivotTable2', 7, 'D3:E6'), 3)])
    parts['xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels'] = rels(
        [('rId1', OFFICE + 'pivotCacheRecords', 'pivotCacheRecords1.xml')])
    parts['xl/pivotCache/pivotCacheRecords1.xml'] = RECORDS
    write(f'{folder}/pivot.xlsx', parts)
    links = book([(5, worksheet_cache('A1:C10')), (5, worksheet_cache('A1:C5')), (8, worksheet_cache('A1:B2')),
                  (9, CACHE2)],
                 [(table('PivotTable1', 5, 'A3:B6'), 1), (table('Unlinked', 99, 'D3:E6'), 3)])
    write(f'{folder}/pivot_links.xlsx', links)
    write(f'{folder}/pivot_table_source.xlsx', table_source_book())


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else '.')

#!/usr/bin/python3
"""Writes pivot.xlsx: a sheet "Data" (A1:C10, a header and nine rows) and a sheet "Pivot" holding a
pivot table over it, whose cache names its source sheet as "data" (another letter case, as a file
may) and whose root carries refreshOnLoad="0" and the relationship to its records. A second cache
of the same book has a cacheSource of type external, kept whole, and a third a scenario source
given as an empty element; the pivot table uses the first."""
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

TABLE = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<pivotTableDefinition xmlns="{MAIN}" '
         'name="PivotTable1" cacheId="5" applyNumberFormats="0" applyBorderFormats="0" applyFontFormats="0" '
         'applyPatternFormats="0" applyAlignmentFormats="0" applyWidthHeightFormats="1" dataCaption="Values" '
         'updatedVersion="6" minRefreshableVersion="3" createdVersion="6" indent="0" outline="1" outlineData="1">'
         '<location ref="A3:B6" firstHeaderRow="1" firstDataRow="1" firstDataCol="1"/>'
         '<pivotFields count="3"><pivotField axis="axisRow" showAll="0"><items count="3"><item x="0"/><item x="1"/>'
         '<item t="default"/></items></pivotField><pivotField showAll="0"/><pivotField dataField="1" showAll="0"/>'
         '</pivotFields><rowFields count="1"><field x="0"/></rowFields><rowItems count="3"><i><x/></i><i><x v="1"/></i>'
         '<i t="grand"><x/></i></rowItems><colItems count="1"><i/></colItems>'
         '<dataFields count="1"><dataField name="Sum of Amount" fld="2" baseField="0" baseItem="0"/></dataFields>'
         '<pivotTableStyleInfo name="PivotStyleLight16" showRowHeaders="1" showColHeaders="1" showRowStripes="0" '
         'showColStripes="0" showLastColumn="1"/></pivotTableDefinition>')

WORKBOOK = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="{MAIN}" xmlns:r="{REL}">'
            '<sheets><sheet name="Data" sheetId="1" r:id="rId1"/><sheet name="Pivot" sheetId="2" r:id="rId2"/></sheets>'
            '<pivotCaches><pivotCache cacheId="5" r:id="rId4"/><pivotCache cacheId="6" r:id="rId5"/>'
            '<pivotCache cacheId="7" r:id="rId6"/></pivotCaches></workbook>')


def rels(items):
    body = ''.join(f'<Relationship Id="{i}" Type="{t}" Target="{target}"/>' for i, t, target in items)
    return f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{PKG}">{body}</Relationships>'


def main(path):
    office = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
    parts = {
        '[Content_Types].xml':
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            f'<Override PartName="/xl/workbook.xml" ContentType="{CT}sheet.main+xml"/>'
            f'<Override PartName="/xl/worksheets/sheet1.xml" ContentType="{CT}worksheet+xml"/>'
            f'<Override PartName="/xl/worksheets/sheet2.xml" ContentType="{CT}worksheet+xml"/>'
            + ''.join(f'<Override PartName="/xl/pivotCache/pivotCacheDefinition{n}.xml" '
                      f'ContentType="{CT}pivotCacheDefinition+xml"/>' for n in (1, 2, 3)) +
            f'<Override PartName="/xl/pivotCache/pivotCacheRecords1.xml" ContentType="{CT}pivotCacheRecords+xml"/>'
            f'<Override PartName="/xl/pivotTables/pivotTable1.xml" ContentType="{CT}pivotTable+xml"/>'
            '</Types>',
        '_rels/.rels': rels([('rId1', office + 'officeDocument', 'xl/workbook.xml')]),
        'xl/workbook.xml': WORKBOOK,
        'xl/_rels/workbook.xml.rels': rels([
            ('rId1', office + 'worksheet', 'worksheets/sheet1.xml'),
            ('rId2', office + 'worksheet', 'worksheets/sheet2.xml'),
            ('rId4', office + 'pivotCacheDefinition', 'pivotCache/pivotCacheDefinition1.xml'),
            ('rId5', office + 'pivotCacheDefinition', 'pivotCache/pivotCacheDefinition2.xml'),
            ('rId6', office + 'pivotCacheDefinition', 'pivotCache/pivotCacheDefinition3.xml')]),
        'xl/worksheets/sheet1.xml': data_sheet(),
        'xl/worksheets/sheet2.xml': PIVOT_SHEET,
        'xl/worksheets/_rels/sheet2.xml.rels': rels([('rId1', office + 'pivotTable', '../pivotTables/pivotTable1.xml')]),
        'xl/pivotTables/pivotTable1.xml': TABLE,
        'xl/pivotTables/_rels/pivotTable1.xml.rels':
            rels([('rId1', office + 'pivotCacheDefinition', '../pivotCache/pivotCacheDefinition1.xml')]),
        'xl/pivotCache/pivotCacheDefinition1.xml': CACHE1,
        'xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels':
            rels([('rId1', office + 'pivotCacheRecords', 'pivotCacheRecords1.xml')]),
        'xl/pivotCache/pivotCacheRecords1.xml': RECORDS,
        'xl/pivotCache/pivotCacheDefinition2.xml': CACHE2,
        'xl/pivotCache/pivotCacheDefinition3.xml': CACHE3,
    }
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            info = zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'pivot.xlsx')

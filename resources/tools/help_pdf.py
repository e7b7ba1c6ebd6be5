#!/usr/bin/python3
"""Typesets one user guide: help_pdf.py GUIDE.md OUTPUT.pdf LANGUAGE-TAG FONT-FAMILY TITLE

Markdown (python3-markdown) becomes HTML, which WeasyPrint lays out on A4
pages. WeasyPrint keeps the text behind every glyph, so the PDF's text can
be searched and copied in every script, CJK included; headings stay with
what follows them, no table row is split, and a table that runs on to the
next page repeats its header row there.
"""
import html
import pathlib
import sys

import markdown
import weasyprint

# The headings wear the brand purple, #7E649E (base/BrandColour.h).
STYLE = """
@page {
  size: A4;
  margin: 18mm 18mm 20mm 18mm;
  @bottom-center { content: counter(page) " / " counter(pages); font-size: 8.5pt; color: #6a6a6a; }
}
html { font-family: "%(font)s", sans-serif; font-size: 10.5pt; line-height: 1.45; color: #1e1e1e; }
h1, h2 { color: #7e649e; }
h3 { color: #4a4a4a; }
h1 { font-size: 20pt; margin: 0 0 8pt 0; }
h2 { font-size: 14pt; margin: 16pt 0 4pt 0; }
h3 { font-size: 11.5pt; margin: 12pt 0 4pt 0; }
h1, h2, h3 { break-after: avoid; page-break-after: avoid; }
p, li { orphans: 2; widows: 2; }
p { margin: 0 0 6pt 0; }
ul, ol { margin: 0 0 6pt 0; padding-left: 16pt; }
code, pre { font-family: "DejaVu Sans Mono", "%(font)s", monospace; font-size: 9.5pt; }
pre { margin: 4pt 0 8pt 12pt; white-space: pre-wrap; }
img { display: block; max-width: 100%%; margin: 4pt 0 8pt 0; }
table { width: 100%%; border-collapse: collapse; margin: 4pt 0 8pt 0; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
th, td { border: 0.6pt solid #aaa0b9; padding: 3pt 4pt; text-align: left; vertical-align: top; }
th { background: #e6e0ee; }
"""


def guide_html(source: str, language: str, font: str, title: str) -> str:
    body = markdown.markdown(source, extensions=["tables"], output_format="html5")
    return (
        f'<!DOCTYPE html><html lang="{html.escape(language)}"><head><meta charset="utf-8">'
        f"<title>{html.escape(title)}</title><style>{STYLE % {'font': font}}</style></head>"
        f"<body>{body}</body></html>"
    )


def main(argv: list[str]) -> int:
    if len(argv) != 6:
        print("usage: help_pdf.py GUIDE.md OUTPUT.pdf LANGUAGE-TAG FONT-FAMILY TITLE", file=sys.stderr)
        return 2
    guide, output, language, font, title = argv[1:]
    guide_path = pathlib.Path(guide).resolve()
    try:
        source = guide_path.read_text(encoding="utf-8")
    except (OSError, UnicodeDecodeError) as error:
        print(f"help_pdf: cannot read {guide}: {error}", file=sys.stderr)
        return 1
    if not source.strip():
        print(f"help_pdf: {guide} holds no text", file=sys.stderr)
        return 1

    missing = []

    def fetch_picture(url: str):
        # Only the guide's own pictures, read from disk; a missing one fails the build.
        try:
            return weasyprint.default_url_fetcher(url)
        except Exception:
            missing.append(url)
            raise

    document = weasyprint.HTML(
        string=guide_html(source, language, font, title),
        base_url=str(guide_path.parent) + "/",
        url_fetcher=fetch_picture,
    )
    try:
        document.write_pdf(output)
    except OSError as error:
        print(f"help_pdf: cannot write {output}: {error}", file=sys.stderr)
        return 1
    if missing:
        print(f"help_pdf: cannot read the picture {missing[0]}", file=sys.stderr)
        pathlib.Path(output).unlink(missing_ok=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

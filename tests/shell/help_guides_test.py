#!/usr/bin/python3
"""The typeset user guides give back their source text.

help_guides_test.py SOURCE-FOLDER PDF-FOLDER HELP-PDF-TOOL

Every heading, paragraph, list item and code block of each Markdown guide
must come back from pdftotext with the same characters: CJK text that maps to
look-alike code points (Kangxi radicals) or drops out cannot be searched or
copied. White space is the layout's (a line may break inside "/dev/i2c-*" or
between two ideographs, and pdftotext adds blank lines of its own), so it is
not compared. Table cells are left out: pdftotext reads them in column order,
not as sentences.

The typesetting tool itself is also run on a small guide of its own whose
table runs over several pages.
"""
import html.parser
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

import markdown

GUIDES = ("en", "tc", "sc", "ja")
BLOCKS = {"p", "li", "h1", "h2", "h3", "h4", "pre"}
HEADINGS = {"h1", "h2", "h3", "h4"}
# Lines that are not the guide's text: the page number at each page's foot
# ("3 / 5") and the list markers, which the PDF draws after a page's text.
NOT_TEXT = re.compile(r"^\s*(\d+\s*/\s*\d+|•|◦|▪|\d+\.)\s*$")
# What Qt's writer produced for shared glyphs: Kangxi and supplementary radicals.
RADICALS = re.compile("[\u2e80-\u2eff\u2f00-\u2fdf]")


def normalised(text: str) -> str:
    return "".join(text.split())


class GuideBlocks(html.parser.HTMLParser):
    """The text of each block of a guide's HTML, outside tables; headings apart."""

    def __init__(self) -> None:
        super().__init__()
        self.blocks: list[str] = []
        self.headings: list[str] = []
        self._open: list[str] = []
        self._text: list[str] = []
        self._table_depth = 0

    def _flush(self) -> None:
        text = normalised("".join(self._text))
        self._text = []
        if not text or self._table_depth:
            return
        self.blocks.append(text)
        if self._open and self._open[-1] in HEADINGS:
            self.headings.append(text)

    def handle_starttag(self, tag, attrs):
        if tag == "table":
            self._flush()
            self._table_depth += 1
        elif tag in BLOCKS:
            self._flush()
            self._open.append(tag)

    def handle_endtag(self, tag):
        if tag == "table":
            self._table_depth -= 1
            self._text = []
        elif tag in BLOCKS:
            self._flush()
            if self._open:
                self._open.pop()

    def handle_data(self, data):
        self._text.append(data)


def pdf_text(pdf: pathlib.Path, page: int | None = None) -> str:
    # -raw: the text in the order the PDF draws it, which is the guide's; the
    # default mode would also join "lumen-tone-" and "keeper" at a line's end.
    pages = ["-f", str(page), "-l", str(page)] if page else []
    done = subprocess.run(["pdftotext", "-raw", "-enc", "UTF-8", *pages, str(pdf), "-"],
                          check=True, capture_output=True, text=True, encoding="utf-8")
    lines = done.stdout.replace("\f", "\n").splitlines()
    return "\n".join(line for line in lines if not NOT_TEXT.match(line))


def page_count(pdf: pathlib.Path) -> int:
    info = subprocess.run(["pdfinfo", str(pdf)], check=True, capture_output=True, text=True).stdout
    return int(re.search(r"^Pages:\s+(\d+)", info, re.MULTILINE).group(1))


def page_lines(pdf: pathlib.Path, page: int) -> list[str]:
    return [normalised(line) for line in pdf_text(pdf, page).splitlines() if line.strip()]


class TypesetGuides(unittest.TestCase):
    source_folder: pathlib.Path
    pdf_folder: pathlib.Path
    tool: pathlib.Path

    def guide(self, language: str) -> tuple[GuideBlocks, pathlib.Path]:
        source = (self.source_folder / f"UserGuide-{language}.md").read_text(encoding="utf-8")
        blocks = GuideBlocks()
        blocks.feed(markdown.markdown(source, extensions=["tables"], output_format="html5"))
        blocks.close()
        pdf = self.pdf_folder / f"Lumen_Tone_Keeper_UG-{language}.pdf"
        self.assertTrue(pdf.is_file(), pdf)
        return blocks, pdf

    def test_every_block_of_the_source_comes_back_with_the_same_characters(self):
        for language in GUIDES:
            with self.subTest(guide=language):
                blocks, pdf = self.guide(language)
                self.assertGreater(len(blocks.blocks), 30, "the guide's text was not found in its source")
                text = pdf_text(pdf)
                self.assertIsNone(RADICALS.search(text), "radicals in place of ideographs")
                whole = normalised(text)
                missing = [block for block in blocks.blocks if block not in whole]
                self.assertEqual(missing, [], f"{pdf.name}: source text not found in pdftotext's output")

    def test_no_page_ends_with_a_heading(self):
        for language in GUIDES:
            with self.subTest(guide=language):
                blocks, pdf = self.guide(language)
                pages = page_count(pdf)
                self.assertGreater(pages, 1)
                for page in range(1, pages):
                    lines = page_lines(pdf, page)
                    self.assertTrue(lines, f"{pdf.name}: page {page} is empty")
                    self.assertNotIn(lines[-1], blocks.headings, f"{pdf.name}: page {page} ends with a heading")

    def test_a_table_that_runs_on_repeats_its_header_on_every_page(self):
        rows = "".join(f"| row {n} | value {n} |\n" for n in range(1, 121))
        source = f"# Fixture\n\nA table longer than a page.\n\n| Head A | Head B |\n|---|---|\n{rows}"
        with tempfile.TemporaryDirectory() as folder:
            guide = pathlib.Path(folder) / "UserGuide-xx.md"
            guide.write_text(source, encoding="utf-8")
            pdf = pathlib.Path(folder) / "fixture.pdf"
            subprocess.run([sys.executable, str(self.tool), str(guide), str(pdf), "en", "DejaVu Sans", "Fixture"],
                           check=True)
            pages = page_count(pdf)
            self.assertGreater(pages, 2, "the fixture should break its table")
            rows_seen = set()
            for page in range(1, pages + 1):
                text = "".join(page_lines(pdf, page))
                rows_here = set(re.findall(r"row(\d+)value\1(?!\d)", text))
                self.assertTrue(rows_here, f"page {page} holds no table row")
                self.assertIn("HeadAHeadB", text, f"page {page} holds table rows without the header")
                rows_seen |= rows_here
            self.assertEqual(len(rows_seen), 120, "every row once, none split")

if __name__ == "__main__":
    if len(sys.argv) != 4:
        print("usage: help_guides_test.py SOURCE-FOLDER PDF-FOLDER HELP-PDF-TOOL", file=sys.stderr)
        sys.exit(2)
    TypesetGuides.source_folder = pathlib.Path(sys.argv[1])
    TypesetGuides.pdf_folder = pathlib.Path(sys.argv[2])
    TypesetGuides.tool = pathlib.Path(sys.argv[3])
    unittest.main(argv=sys.argv[:1], verbosity=2)

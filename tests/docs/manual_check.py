"""The built manual: every chapter made, every link and image it names there.

    manual_check.py HTML_DIR SOURCE_DIR [MARKDOWN...]

Every chapter SOURCE_DIR/<page>.md has HTML_DIR/<page>.html, linked from index.html. In
every page, each relative link leads to a page of the manual (and to an element of that
page when it names one), and each image is a PNG picture in HTML_DIR that is not empty:
the screenshots, which the real-X scenario makes, included. Each further Markdown file
(the README) links and shows only files that exist beside it. No Markdown file holds a
merge's conflict markers.
"""
import re
import glob
import os
import struct
import sys
from html.parser import HTMLParser
from urllib.parse import unquote, urlsplit

html_dir, source_dir = sys.argv[1:3]
markdown = sys.argv[3:]


class Page(HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids, self.links, self.images = set(), [], []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "a" and "href" in a:
            self.links.append(a["href"])
        if tag in ("img", "link") and ("src" in a or "href" in a):
            (self.images if tag == "img" else self.links).append(a.get("src") or a["href"])


def parse(path):
    page = Page()
    page.feed(open(path, encoding="utf-8").read())
    return page


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


failures = []
chapters = sorted(os.path.splitext(os.path.basename(p))[0]
                  for p in glob.glob(os.path.join(source_dir, "*.md")))
pages = {}
for chapter in chapters:
    path = os.path.join(html_dir, chapter + ".html")
    if not os.path.isfile(path):
        failures.append(f"{chapter}.md was not made into {path}")
        continue
    pages[chapter + ".html"] = parse(path)

images = 0
for name, page in pages.items():
    for link in page.links:
        target = urlsplit(link)
        if target.scheme or target.netloc:
            continue  # a web address: not the manual's to check
        file = unquote(target.path) or name
        if not os.path.isfile(os.path.join(html_dir, file)):
            failures.append(f"{name}: link to {link}: no {file}")
        elif target.fragment and file in pages and target.fragment not in pages[file].ids:
            failures.append(f"{name}: link to {link}: {file} has no element {target.fragment}")
    for image in page.images:
        path = os.path.join(html_dir, unquote(image))
        size = png_size(path) if os.path.isfile(path) else None
        if not size or 0 in size:
            failures.append(f"{name}: image {image}: not a PNG picture in {html_dir}")
        images += 1
if "index.html" in pages:
    linked = {urlsplit(l).path for l in pages["index.html"].links}
    for chapter in chapters:
        if chapter != "index" and chapter + ".html" not in linked:
            failures.append(f"the contents (index.html) do not link to {chapter}.html")
for md in markdown + sorted(glob.glob(os.path.join(source_dir, "*.md"))):
    for n, line in enumerate(open(md, encoding="utf-8").read().splitlines(), 1):
        if re.match(r"(<{7}|>{7}|={7})( |$)", line):
            failures.append(f"{md}:{n}: a merge's conflict marker: {line}")
for md in markdown:
    text = open(md, encoding="utf-8").read()
    # [text](target) and ![alt](target), the text possibly over several lines.
    for target in re.findall(r"\]\(([^)\s]+)\)", text):
        t = urlsplit(target)
        if t.scheme or t.netloc or not t.path:
            continue
        if not os.path.exists(os.path.join(os.path.dirname(md), unquote(t.path))):
            failures.append(f"{md}: links to {target}, which does not exist")
if images == 0:
    failures.append("the manual shows no picture")
if failures:
    print("\n".join(failures), file=sys.stderr)
    sys.exit(1)
print(f"manual: {len(pages)} pages, {images} images, every link found")

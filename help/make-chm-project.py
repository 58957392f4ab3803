#!/usr/bin/env python3
"""Turns the help page into the project of the compiled help file (Nimbrel.chm).

    make-chm-project.py Nimbrel.html OUTDIR

Writes into OUTDIR: Nimbrel.html (the page without its questions), faq.html (the questions as a topic of
their own, so that the FAQ command opens at them), Nimbrel.hhc (the table of contents, from the page's
headings) and Nimbrel.hhp (the project chmcmd compiles). The page stays the one source: the Linux program
opens it as it is.
"""
import html
import os
import re
import sys

FAQ_ID = "faq"
FAQ_PAGE = "faq.html"
MAIN_PAGE = "Nimbrel.html"
TITLE = "Nimbrel Help"


def fail(message):
    sys.exit("make-chm-project: " + message)


def main():
    if len(sys.argv) != 3:
        fail("usage: make-chm-project.py Nimbrel.html OUTDIR")
    source, outdir = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        page = f.read()

    head_end = page.find("<body>")
    faq_start = page.find('<h2 id="%s">' % FAQ_ID)
    body_end = page.rfind("</body>")
    if head_end < 0 or faq_start < 0 or body_end < faq_start:
        fail("%s has no <body>, no <h2 id=\"%s\"> or no </body>" % (source, FAQ_ID))
    head = page[:head_end]
    main_body = page[head_end:faq_start]
    faq_body = page[faq_start:body_end]

    # Which page holds each anchor, so that links across the two pages keep working.
    faq_ids = set(re.findall(r'\sid="([^"]+)"', faq_body))

    def relink(text, here):
        def target(match):
            anchor = match.group(1)
            page_of = FAQ_PAGE if anchor in faq_ids else MAIN_PAGE
            if anchor == FAQ_ID:
                return 'href="%s"' % FAQ_PAGE
            return 'href="%s"' % ("#" + anchor if page_of == here else page_of + "#" + anchor)
        return re.sub(r'href="#([^"]+)"', target, text)

    os.makedirs(outdir, exist_ok=True)
    with open(os.path.join(outdir, MAIN_PAGE), "w", encoding="utf-8", newline="\n") as f:
        f.write(head + relink(main_body, MAIN_PAGE) + "</body>\n</html>\n")
    faq_head = re.sub(r"<title>[^<]*</title>", "<title>Frequently asked questions - %s</title>" % TITLE, head)
    with open(os.path.join(outdir, FAQ_PAGE), "w", encoding="utf-8", newline="\n") as f:
        f.write(faq_head + "<body>\n" + relink(faq_body, FAQ_PAGE) + "</body>\n</html>\n")

    # The contents: the page itself, then each section (h2) with its parts (h3) that have an anchor.
    entries = []
    for level, anchor, text in re.findall(r'<h([23]) id="([^"]+)">(.*?)</h\1>', page, re.S):
        name = html.unescape(re.sub(r"<[^>]+>", "", text)).strip()
        local = FAQ_PAGE if anchor == FAQ_ID else MAIN_PAGE + "#" + anchor
        entries.append((int(level), name, local))

    def item(name, local):
        return ('<LI><OBJECT type="text/sitemap"><param name="Name" value="%s">'
                '<param name="Local" value="%s"></OBJECT>\n' % (html.escape(name), local))

    toc = ['<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML//EN">\n<HTML>\n<HEAD></HEAD>\n<BODY>\n<UL>\n',
           item(TITLE, MAIN_PAGE)]
    depth = 2
    for level, name, local in entries:
        if level > depth:
            toc.append("<UL>\n")
        elif level < depth:
            toc.append("</UL>\n")
        depth = level
        toc.append(item(name, local))
    if depth == 3:
        toc.append("</UL>\n")
    toc.append("</UL>\n</BODY>\n</HTML>\n")
    with open(os.path.join(outdir, "Nimbrel.hhc"), "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(toc))

    # No [MAP]/[ALIAS]: Debian's chmcmd (3.2.2) writes an alias as the absolute path of the build folder
    # plus the file, which no help viewer finds, so the FAQ is opened by its page.
    with open(os.path.join(outdir, "Nimbrel.hhp"), "w", encoding="utf-8", newline="\r\n") as f:
        f.write("[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=Nimbrel.chm\nContents file=Nimbrel.hhc\n"
                "Default topic=%s\nDisplay compile progress=No\nLanguage=0x409 English (United States)\n"
                "Title=%s\n\n[FILES]\n%s\n%s\n" % (MAIN_PAGE, TITLE, MAIN_PAGE, FAQ_PAGE))


if __name__ == "__main__":
    main()

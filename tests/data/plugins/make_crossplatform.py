#!/usr/bin/env python3
"""Writes crossplatform.zvdx, a small cross-platform document package, with Python's zipfile.

Run from this folder: python3 make_crossplatform.py
"""
import zipfile

NOTE_RTF = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\\f0 Budget is \\b fixed\\b0 .}"
NOTE_HTML = "<html><body><p>Ask the <i>team</i>.</p></body></html>"

DATA = """<?xml version="1.0" encoding="UTF-8"?>
<HLDocument3>
  <document OId="{00000000-0000-0000-0000-000000000001}">
    <properties.list>
      <p n="document.title" v="Old title"/>
    </properties.list>
    <properties.list>
      <p n="document.author" v="Ada Example"/>
      <p n="document.title" v="Launch &amp; plan"/>
      <p n="document.keywords" v="launch, rocket"/>
      <p n="document.company" v="Example Works"/>
      <p n="stylepath" v="C:\\Styles\\default.qxstyle"/>
    </properties.list>
    <docnode>
      <subbranches.list>
        <branch OId="{00000000-0000-0000-0000-000000000010}">
          <properties.list><p n="branch.comment" v="Root comment"/></properties.list>
          <branchcontent.list>
            <branchtext OId="{00000000-0000-0000-0000-000000000011}">
              <properties.list><p n="branchtext.text" v="Launch"/></properties.list>
            </branchtext>
          </branchcontent.list>
          <branchresources.list>
            <hyperlink><properties.list><p n="hyperlink.text" v="Site"/><p n="hyperlink.url" v="https://example.org"/></properties.list></hyperlink>
            <branchtextnote rtfstream="text\\{00000000-0000-0000-0000-000000000020}.rtf">
              <properties.list><p n="branchtextnote.text" v=""/></properties.list>
            </branchtextnote>
            <branchtextnote rtfstream="text\\{00000000-0000-0000-0000-000000000021}.HTML"/>
            <branchtextnote rtfstream="text\\{00000000-0000-0000-0000-000000000022}.rtf"/>
          </branchresources.list>
          <subbranches.list>
            <branch OId="{00000000-0000-0000-0000-000000000030}">
              <branchcontent.list>
                <branchtext><properties.list><p n="branchtext.text" v=""/><p n="branch.comment" v="hidden"/></properties.list></branchtext>
              </branchcontent.list>
              <branchresources.list>
                <floatingtext><properties.list><p n="floatingtext.stringalignment" v="1"/><p n="floatingtext.text" v="Note &lt;A&gt;"/></properties.list></floatingtext>
                <attachment><properties.list><p n="attachment.text"/><p n="attachment.export" v="0"/></properties.list></attachment>
              </branchresources.list>
            </branch>
          </subbranches.list>
        </branch>
      </subbranches.list>
    </docnode>
  </document>
</HLDocument3>
"""

with zipfile.ZipFile("crossplatform.zvdx", "w", zipfile.ZIP_DEFLATED) as package:
    for name, text in [
        ("PlexmoraData", DATA),
        ("text/{00000000-0000-0000-0000-000000000020}.rtf", NOTE_RTF),
        ("text/{00000000-0000-0000-0000-000000000021}.html", NOTE_HTML),
    ]:
        info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        package.writestr(info, text)

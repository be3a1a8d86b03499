<?xml version="1.0" encoding="UTF-8"?>
<!-- The slides of a map: one slide per exported branch in outline order, named by the branch's
     identifier in braces, with the title, a bullet list of the exported subbranches and the marker where
     notes, buttons and floating comments go. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"
    xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">
  <xsl:output method="xml" encoding="UTF-8"/>
  <xsl:param name="include_empty_branches" select="'NO'"/>
  <xsl:param name="include_textnote_placeholders" select="'NO'"/>

  <xsl:template name="title">
    <xsl:param name="branch"/>
    <xsl:choose>
      <xsl:when test="$branch/title"><xsl:value-of select="$branch/title"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$branch/@title"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="/">
    <slides>
      <xsl:for-each select="/document//branch[not(ancestor-or-self::branch[@export = '0'])]">
        <xsl:variable name="title"><xsl:call-template name="title"><xsl:with-param name="branch" select="."/></xsl:call-template></xsl:variable>
        <xsl:if test="$include_empty_branches = 'YES' or string-length($title) &gt; 0">
          <xsl:call-template name="slide"><xsl:with-param name="title" select="$title"/></xsl:call-template>
        </xsl:if>
      </xsl:for-each>
    </slides>
  </xsl:template>

  <xsl:template name="slide">
    <xsl:param name="title"/>
    <xsl:variable name="children" select="branch[not(@export = '0')]"/>
    <p:sld>
      <p:cSld name="{{{@uid}}}">
        <p:spTree>
          <p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>
          <p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>
          <p:sp>
            <p:nvSpPr><p:cNvPr id="2" name="Title"/><p:cNvSpPr><a:spLocks noGrp="1"/></p:cNvSpPr><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr>
            <p:spPr/>
            <p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US"/><a:t><xsl:value-of select="$title"/></a:t></a:r></a:p></p:txBody>
          </p:sp>
          <xsl:if test="$children">
            <p:sp>
              <p:nvSpPr><p:cNvPr id="3" name="_QX_BulletList_"/><p:cNvSpPr><a:spLocks noGrp="1"/></p:cNvSpPr><p:nvPr><p:ph type="body" idx="1"/></p:nvPr></p:nvSpPr>
              <p:spPr/>
              <p:txBody><a:bodyPr/><a:lstStyle/>
                <xsl:for-each select="$children">
                  <a:p><a:r><a:rPr lang="en-US"/><a:t><xsl:call-template name="title"><xsl:with-param name="branch" select="."/></xsl:call-template></a:t></a:r></a:p>
                </xsl:for-each>
              </p:txBody>
            </p:sp>
          </xsl:if>
          <slideFooterPlaceholder/>
        </p:spTree>
      </p:cSld>
      <p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>
    </p:sld>
  </xsl:template>
</xsl:stylesheet>

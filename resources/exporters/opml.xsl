<?xml version="1.0" encoding="UTF-8"?>
<!-- The intermediate XML as an OPML 2.0 outline: branch titles as text, the first note's plain text as
     "_note", the first web link as a link outline's "url". -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:hlzv="http://www.plexmora.com/xml/PlexmoraXML" exclude-result-prefixes="hlzv">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/">
    <opml version="2.0">
      <head>
        <title>
          <xsl:choose>
            <xsl:when test="hlzv:Plexmora/hlzv:SummeryInfo/@Title">
              <xsl:value-of select="hlzv:Plexmora/hlzv:SummeryInfo/@Title"/>
            </xsl:when>
            <xsl:otherwise>
              <xsl:value-of select="hlzv:Plexmora/hlzv:Roots/hlzv:Branch[1]/hlzv:BranchText"/>
            </xsl:otherwise>
          </xsl:choose>
        </title>
      </head>
      <body>
        <xsl:apply-templates select="hlzv:Plexmora/hlzv:Roots/hlzv:Branch"/>
      </body>
    </opml>
  </xsl:template>

  <xsl:template match="hlzv:Branch">
    <xsl:variable name="items" select="hlzv:BranchResources/hlzv:ResourceItem"/>
    <xsl:variable name="note" select="$items/*[self::hlzv:RtfText or self::hlzv:HTMLText or self::hlzv:ASCIIText][1]"/>
    <xsl:variable name="link" select="$items/hlzv:Hyperlink[@Url][1]"/>
    <outline text="{hlzv:BranchText}">
      <xsl:if test="$link">
        <xsl:attribute name="type">link</xsl:attribute>
        <xsl:attribute name="url"><xsl:value-of select="$link/@Url"/></xsl:attribute>
      </xsl:if>
      <xsl:choose>
        <xsl:when test="$note/self::hlzv:ASCIIText">
          <xsl:attribute name="_note"><xsl:value-of select="$note"/></xsl:attribute>
        </xsl:when>
        <xsl:when test="$note">
          <xsl:attribute name="_note"><xsl:value-of select="$note/@PlainText"/></xsl:attribute>
        </xsl:when>
      </xsl:choose>
      <xsl:apply-templates select="hlzv:SubBranches/hlzv:Branch"/>
    </outline>
  </xsl:template>
</xsl:stylesheet>

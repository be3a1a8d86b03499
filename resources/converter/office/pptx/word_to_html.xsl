<?xml version="1.0" encoding="UTF-8"?>
<!-- Text bodies of slides, wrapped in a WordprocessingML body, as an HTML note: a paragraph per
     DrawingML paragraph, bold, italic and underline kept, line breaks kept. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"
    xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"
    exclude-result-prefixes="w a">
  <xsl:output method="xml" encoding="UTF-8" omit-xml-declaration="yes"/>
  <xsl:template match="/">
    <html><head><meta charset="UTF-8"/></head><body>
      <xsl:for-each select="//a:p">
        <p><xsl:apply-templates select="a:r | a:br | a:fld"/></p>
      </xsl:for-each>
    </body></html>
  </xsl:template>
  <xsl:template match="a:br"><br/></xsl:template>
  <xsl:template match="a:r | a:fld">
    <xsl:call-template name="styled">
      <xsl:with-param name="properties" select="a:rPr"/>
      <xsl:with-param name="text" select="a:t"/>
    </xsl:call-template>
  </xsl:template>
  <xsl:template name="styled">
    <xsl:param name="properties"/>
    <xsl:param name="text"/>
    <xsl:choose>
      <xsl:when test="$properties/@b = '1' or $properties/@b = 'true'"><b><xsl:call-template name="italic"><xsl:with-param name="properties" select="$properties"/><xsl:with-param name="text" select="$text"/></xsl:call-template></b></xsl:when>
      <xsl:otherwise><xsl:call-template name="italic"><xsl:with-param name="properties" select="$properties"/><xsl:with-param name="text" select="$text"/></xsl:call-template></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
  <xsl:template name="italic">
    <xsl:param name="properties"/>
    <xsl:param name="text"/>
    <xsl:choose>
      <xsl:when test="$properties/@i = '1' or $properties/@i = 'true'"><i><xsl:call-template name="underline"><xsl:with-param name="properties" select="$properties"/><xsl:with-param name="text" select="$text"/></xsl:call-template></i></xsl:when>
      <xsl:otherwise><xsl:call-template name="underline"><xsl:with-param name="properties" select="$properties"/><xsl:with-param name="text" select="$text"/></xsl:call-template></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
  <xsl:template name="underline">
    <xsl:param name="properties"/>
    <xsl:param name="text"/>
    <xsl:choose>
      <xsl:when test="$properties/@u and $properties/@u != 'none'"><u><xsl:value-of select="$text"/></u></xsl:when>
      <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>

<?xml version="1.0" encoding="UTF-8"?>
<!-- Visual Mind XML to the intermediate XML: nested topic elements ("Node", "Topic" or "Branch") below the
     root "Map", each with its text ("Text", "Title" or "Name", as attribute or child), note ("Note" or "Notes")
     and link ("Link", "Url" or "Hyperlink"). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:hlzv="http://www.plexmora.com/xml/PlexmoraXML">
  <xsl:output method="xml" encoding="UTF-8"/>

  <xsl:template match="/">
    <hlzv:Plexmora Time="Standard">
      <hlzv:Roots>
        <xsl:apply-templates select="Map/*[self::Node or self::Topic or self::Branch]"/>
      </hlzv:Roots>
    </hlzv:Plexmora>
  </xsl:template>

  <xsl:template match="Node | Topic | Branch">
    <xsl:variable name="text" select="(@Text | @Title | @Name | Text | Title | Name)[1]"/>
    <xsl:variable name="note" select="(Note | Notes | @Note)[1]"/>
    <xsl:variable name="link" select="(@Link | @Url | @Hyperlink | Link | Url | Hyperlink)[1]"/>
    <hlzv:Branch>
      <hlzv:BranchText><xsl:value-of select="normalize-space($text)"/></hlzv:BranchText>
      <xsl:if test="$note or $link">
        <hlzv:BranchResources>
          <xsl:if test="$note">
            <hlzv:ResourceItem><hlzv:ASCIIText Name="Note"><xsl:value-of select="$note"/></hlzv:ASCIIText></hlzv:ResourceItem>
          </xsl:if>
          <xsl:if test="$link">
            <hlzv:ResourceItem>
              <xsl:choose>
                <xsl:when test="contains($link, '://') or starts-with($link, 'mailto:')">
                  <hlzv:Hyperlink Url="{normalize-space($link)}" Name="{normalize-space($link)}"/>
                </xsl:when>
                <xsl:otherwise><hlzv:Hyperlink Path="{normalize-space($link)}"/></xsl:otherwise>
              </xsl:choose>
            </hlzv:ResourceItem>
          </xsl:if>
        </hlzv:BranchResources>
      </xsl:if>
      <xsl:if test="Node | Topic | Branch">
        <hlzv:SubBranches><xsl:apply-templates select="Node | Topic | Branch"/></hlzv:SubBranches>
      </xsl:if>
    </hlzv:Branch>
  </xsl:template>
</xsl:stylesheet>

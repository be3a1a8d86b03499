<?xml version="1.0" encoding="UTF-8"?>
<!-- OPML outlines to the intermediate XML: every outline a branch with its text (or title), its note and its
     link. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:hlzv="http://www.plexmora.com/xml/PlexmoraXML">
  <xsl:output method="xml" encoding="UTF-8"/>

  <xsl:template match="/">
    <hlzv:Plexmora Time="Standard">
      <hlzv:Roots>
        <xsl:apply-templates select="opml/body/outline"/>
      </hlzv:Roots>
    </hlzv:Plexmora>
  </xsl:template>

  <!-- Outline texts may hold HTML markup: the text without its tags. A "<" that opens no tag (not followed by a
       letter, "/" or "!") stays. -->
  <xsl:template name="stripTags">
    <xsl:param name="text"/>
    <xsl:choose>
      <xsl:when test="contains($text, '&lt;')">
        <xsl:variable name="rest" select="substring-after($text, '&lt;')"/>
        <xsl:variable name="first" select="substring($rest, 1, 1)"/>
        <xsl:value-of select="substring-before($text, '&lt;')"/>
        <xsl:choose>
          <xsl:when test="contains($rest, '&gt;') and $first != '' and
                          contains('abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ/!', $first)">
            <xsl:call-template name="stripTags">
              <xsl:with-param name="text" select="substring-after($rest, '&gt;')"/>
            </xsl:call-template>
          </xsl:when>
          <xsl:otherwise>
            <xsl:text>&lt;</xsl:text>
            <xsl:call-template name="stripTags"><xsl:with-param name="text" select="$rest"/></xsl:call-template>
          </xsl:otherwise>
        </xsl:choose>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="outline">
    <hlzv:Branch>
      <hlzv:BranchText>
        <xsl:choose>
          <xsl:when test="@text">
            <xsl:call-template name="stripTags"><xsl:with-param name="text" select="@text"/></xsl:call-template>
          </xsl:when>
          <xsl:otherwise><xsl:value-of select="@title"/></xsl:otherwise>
        </xsl:choose>
      </hlzv:BranchText>
      <xsl:if test="@_note or @description or @url or @htmlUrl or @xmlUrl">
        <xsl:variable name="link" select="(@url | @htmlUrl | @xmlUrl)[1]"/>
        <hlzv:BranchResources>
          <xsl:for-each select="@_note | @description">
            <hlzv:ResourceItem>
              <hlzv:ASCIIText Name="Note"><xsl:value-of select="."/></hlzv:ASCIIText>
            </hlzv:ResourceItem>
          </xsl:for-each>
          <xsl:if test="$link">
            <hlzv:ResourceItem>
              <hlzv:Hyperlink Url="{$link}" Name="{$link}"/>
            </hlzv:ResourceItem>
          </xsl:if>
        </hlzv:BranchResources>
      </xsl:if>
      <xsl:if test="outline">
        <hlzv:SubBranches>
          <xsl:apply-templates select="outline"/>
        </hlzv:SubBranches>
      </xsl:if>
    </hlzv:Branch>
  </xsl:template>
</xsl:stylesheet>

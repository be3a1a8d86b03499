<?xml version="1.0" encoding="UTF-8"?>
<!-- MindManager "Document.xml" to the intermediate XML: the central topic, subtopics and floating topics with
     their texts, notes, hyperlinks, pictures (named "mmarch://" and the archive entry), icons, colours,
     relationships and attachments. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:ap="http://schemas.mindjet.com/MindManager/Application/2003"
    xmlns:cor="http://schemas.mindjet.com/MindManager/Core/2003"
    xmlns:hlzv="http://www.plexmora.com/xml/PlexmoraXML" exclude-result-prefixes="ap cor">
  <xsl:output method="xml" encoding="UTF-8"/>

  <!-- Relationships live beside the topics; each starts at the topic its first connection names. Looked up by a key,
       as a search of every relationship for every topic grows with both. -->
  <xsl:key name="relationsFrom" match="/ap:Map/ap:Relationships/ap:Relationship"
      use="ap:ConnectionGroup[@Index = '0']/ap:Connection/ap:ObjectReference/@OIdRef"/>

  <xsl:template match="/">
    <hlzv:Plexmora Time="Standard">
      <hlzv:Roots>
        <xsl:apply-templates select="ap:Map/ap:OneTopic/ap:Topic | ap:Map/ap:FloatingTopics/ap:Topic"/>
      </hlzv:Roots>
    </hlzv:Plexmora>
  </xsl:template>

  <!-- "xxrrggbb" as the map colour "#bbggrr". -->
  <xsl:template name="mapColor">
    <xsl:param name="argb"/>
    <xsl:variable name="c" select="translate($argb, 'ABCDEF', 'abcdef')"/>
    <xsl:if test="string-length($c) = 8">
      <xsl:value-of select="concat('#', substring($c, 7, 2), substring($c, 5, 2), substring($c, 3, 2))"/>
    </xsl:if>
  </xsl:template>

  <xsl:template match="ap:Topic">
    <xsl:variable name="relations" select="key('relationsFrom', @OId)"/>
    <hlzv:Branch>
      <xsl:if test="@OId"><xsl:attribute name="Id"><xsl:value-of select="@OId"/></xsl:attribute></xsl:if>
      <xsl:if test="ap:TopicViewGroup/ap:Collapsed/@Collapsed = 'true'">
        <xsl:attribute name="Collapsed">1</xsl:attribute>
      </xsl:if>
      <xsl:if test="ap:Task/@TaskPriority">
        <xsl:attribute name="Priority">
          <xsl:value-of select="number(substring-after(ap:Task/@TaskPriority, 'urn:mindjet:Prio')) * 100"/>
        </xsl:attribute>
      </xsl:if>
      <xsl:if test="ap:Task/@TaskPercentage">
        <xsl:attribute name="PercentComplete"><xsl:value-of select="ap:Task/@TaskPercentage"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="ap:IconsGroup/ap:Icons/ap:Icon/@IconType">
        <xsl:attribute name="Icons">
          <xsl:for-each select="ap:IconsGroup/ap:Icons/ap:Icon/@IconType">
            <xsl:if test="position() &gt; 1">;</xsl:if>
            <xsl:value-of select="substring-after(., 'urn:mindjet:')"/>
          </xsl:for-each>
        </xsl:attribute>
      </xsl:if>
      <hlzv:BranchText>
        <xsl:variable name="color">
          <xsl:call-template name="mapColor"><xsl:with-param name="argb" select="ap:Text/ap:Font/@Color"/></xsl:call-template>
        </xsl:variable>
        <xsl:if test="string($color)"><xsl:attribute name="Color"><xsl:value-of select="$color"/></xsl:attribute></xsl:if>
        <xsl:if test="ap:Text/ap:Font/@Name and ap:Text/ap:Font/@Size">
          <xsl:attribute name="Font">
            <xsl:value-of select="concat(ap:Text/ap:Font/@Name, ',', floor(ap:Text/ap:Font/@Size), ',',
                number(ap:Text/ap:Font/@Bold = 'true') + 2 * number(ap:Text/ap:Font/@Italic = 'true'))"/>
          </xsl:attribute>
        </xsl:if>
        <xsl:value-of select="ap:Text/@PlainText"/>
      </hlzv:BranchText>
      <xsl:for-each select="ap:Image/ap:ImageData/cor:Image/cor:Uri[1]">
        <hlzv:BranchPicture Path="{normalize-space(.)}"/>
      </xsl:for-each>
      <xsl:for-each select="ap:TopicViewGroup/ap:Boundary[1] | ap:Boundary[1]">
        <hlzv:Boundary/>
      </xsl:for-each>
      <xsl:if test="ap:NotesGroup/ap:NotesXhtmlData or ap:Hyperlink/@Url or ap:Attachments/ap:Attachment or $relations">
        <hlzv:BranchResources>
          <xsl:for-each select="ap:NotesGroup/ap:NotesXhtmlData[1]">
            <hlzv:ResourceItem>
              <hlzv:HTMLText Name="Note" PlainText="{@PreviewPlainText}">
                <xsl:for-each select="*[local-name() = 'html'][1]">
                  <html><xsl:copy-of select="node()"/></html>
                </xsl:for-each>
              </hlzv:HTMLText>
            </hlzv:ResourceItem>
          </xsl:for-each>
          <xsl:for-each select="ap:Hyperlink[@Url][1]">
            <hlzv:ResourceItem>
              <xsl:choose>
                <xsl:when test="contains(@Url, '://') or starts-with(@Url, 'mailto:')">
                  <hlzv:Hyperlink Url="{@Url}" Name="{@Url}"/>
                </xsl:when>
                <xsl:otherwise><hlzv:Hyperlink Path="{@Url}"/></xsl:otherwise>
              </xsl:choose>
            </hlzv:ResourceItem>
          </xsl:for-each>
          <xsl:for-each select="ap:Attachments/ap:Attachment">
            <hlzv:ResourceItem>
              <hlzv:Attachment Name="{@FileName}">
                <xsl:choose>
                  <xsl:when test="ap:AttachmentData/cor:Uri">
                    <xsl:attribute name="Path"><xsl:value-of select="normalize-space(ap:AttachmentData/cor:Uri)"/></xsl:attribute>
                    <xsl:attribute name="Embedded"><xsl:value-of select="@FileName"/></xsl:attribute>
                  </xsl:when>
                  <xsl:otherwise>
                    <xsl:attribute name="Path"><xsl:value-of select="@FileName"/></xsl:attribute>
                  </xsl:otherwise>
                </xsl:choose>
              </hlzv:Attachment>
            </hlzv:ResourceItem>
          </xsl:for-each>
          <xsl:for-each select="$relations">
            <hlzv:ResourceItem>
              <hlzv:Relation Target="{ap:ConnectionGroup[@Index = '1']/ap:Connection/ap:ObjectReference/@OIdRef}">
                <xsl:if test="string-length(ap:LineStyle/@LineColor) = 8">
                  <xsl:attribute name="LineColor">
                    <xsl:value-of select="concat('#', substring(ap:LineStyle/@LineColor, 3))"/>
                  </xsl:attribute>
                </xsl:if>
              </hlzv:Relation>
            </hlzv:ResourceItem>
          </xsl:for-each>
        </hlzv:BranchResources>
      </xsl:if>
      <xsl:if test="ap:SubTopics/ap:Topic">
        <hlzv:SubBranches>
          <xsl:apply-templates select="ap:SubTopics/ap:Topic"/>
        </hlzv:SubBranches>
      </xsl:if>
    </hlzv:Branch>
  </xsl:template>
</xsl:stylesheet>

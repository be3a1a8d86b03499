<?xml version="1.0" encoding="UTF-8"?>
<!-- FreeMind and Freeplane maps to the intermediate XML: node texts (plain or HTML), notes and details,
     links, icons, folding, colours, fonts, clouds, arrow links and attributes; the sides of main branches and
     the nodes' own line colours and widths go on as attributes that the FreeMind importer reads and hands down. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:hlzv="http://www.plexmora.com/xml/PlexmoraXML">
  <xsl:output method="xml" encoding="UTF-8"/>

  <xsl:template match="/">
    <hlzv:Plexmora Time="Standard">
      <hlzv:Roots>
        <xsl:apply-templates select="map/node"/>
      </hlzv:Roots>
    </hlzv:Plexmora>
  </xsl:template>

  <!-- The context's colour "#rrggbb" as the map colour "#bbggrr". -->
  <xsl:template name="mapColor">
    <xsl:variable name="c" select="translate(., 'ABCDEF', 'abcdef')"/>
    <xsl:value-of select="concat('#', substring($c, 6, 2), substring($c, 4, 2), substring($c, 2, 2))"/>
  </xsl:template>

  <xsl:template match="node">
    <hlzv:Branch>
      <xsl:if test="@ID"><xsl:attribute name="Id"><xsl:value-of select="@ID"/></xsl:attribute></xsl:if>
      <xsl:if test="@FOLDED = 'true'"><xsl:attribute name="Collapsed">1</xsl:attribute></xsl:if>
      <!-- The node's own line, "rrggbb" and a width, from its last edge element that sets it; the importer hands
           it down to the nodes below that set none. Nothing is kept here while the children are made, so the cost
           of a node does not grow with its depth. -->
      <xsl:for-each select="edge[string-length(@COLOR) = 7][last()]/@COLOR">
        <xsl:attribute name="EdgeColor"><xsl:value-of select="substring(., 2)"/></xsl:attribute>
      </xsl:for-each>
      <xsl:for-each select="edge[@WIDTH][last()]/@WIDTH">
        <xsl:attribute name="EdgeWidth">
          <xsl:choose>
            <xsl:when test=". = 'thin'">1</xsl:when>
            <xsl:otherwise><xsl:value-of select="."/></xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </xsl:for-each>
      <!-- The side of a main branch, for the importer to keep. -->
      <xsl:if test="(@POSITION = 'left' or @POSITION = 'right') and parent::node[parent::map]">
        <xsl:attribute name="Side"><xsl:value-of select="@POSITION"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="icon[@BUILTIN]">
        <xsl:attribute name="Icons">
          <xsl:for-each select="icon[@BUILTIN]">
            <xsl:if test="position() &gt; 1">;</xsl:if>
            <xsl:value-of select="@BUILTIN"/>
          </xsl:for-each>
        </xsl:attribute>
      </xsl:if>
      <hlzv:BranchText>
        <!-- Only a "#rrggbb" colour is taken. -->
        <xsl:for-each select="@COLOR[string-length(.) = 7 and starts-with(., '#')]">
          <xsl:attribute name="Color"><xsl:call-template name="mapColor"/></xsl:attribute>
        </xsl:for-each>
        <xsl:for-each select="@BACKGROUND_COLOR[string-length(.) = 7 and starts-with(., '#')]">
          <xsl:attribute name="BackgroundColor"><xsl:call-template name="mapColor"/></xsl:attribute>
        </xsl:for-each>
        <xsl:for-each select="font[@NAME][1]">
          <xsl:attribute name="Font">
            <xsl:value-of select="concat(@NAME, ',', @SIZE, ',', number(@BOLD = 'true') + 2 * number(@ITALIC = 'true'))"/>
          </xsl:attribute>
        </xsl:for-each>
        <xsl:choose>
          <xsl:when test="@TEXT"><xsl:value-of select="@TEXT"/></xsl:when>
          <xsl:when test="richcontent[@TYPE = 'NODE']">
            <xsl:value-of select="normalize-space(richcontent[@TYPE = 'NODE'][1])"/>
          </xsl:when>
          <xsl:otherwise><xsl:value-of select="@LOCALIZED_TEXT"/></xsl:otherwise>
        </xsl:choose>
      </hlzv:BranchText>
      <xsl:for-each select="cloud[1]">
        <hlzv:Boundary>
          <xsl:if test="string-length(@COLOR) = 7">
            <xsl:attribute name="BackgroundColor"><xsl:value-of select="substring(@COLOR, 2)"/></xsl:attribute>
          </xsl:if>
        </hlzv:Boundary>
      </xsl:for-each>
      <xsl:if test="richcontent[@TYPE = 'NOTE' or @TYPE = 'DETAILS'] or @LINK or arrowlink[@DESTINATION] or attribute[@NAME]">
        <hlzv:BranchResources>
          <xsl:for-each select="richcontent[@TYPE = 'NOTE' or @TYPE = 'DETAILS']">
            <hlzv:ResourceItem>
              <hlzv:HTMLText PlainText="{normalize-space(.)}">
                <xsl:attribute name="Name">
                  <xsl:choose>
                    <xsl:when test="@TYPE = 'DETAILS'">Details</xsl:when>
                    <xsl:otherwise>Note</xsl:otherwise>
                  </xsl:choose>
                </xsl:attribute>
                <xsl:copy-of select="*[local-name() = 'html'][1]"/>
              </hlzv:HTMLText>
            </hlzv:ResourceItem>
          </xsl:for-each>
          <xsl:if test="attribute[@NAME]">
            <hlzv:ResourceItem>
              <hlzv:ASCIIText Name="Attributes">
                <xsl:for-each select="attribute[@NAME]">
                  <xsl:if test="position() &gt; 1">&lt;br&gt;</xsl:if>
                  <xsl:value-of select="concat(@NAME, ': ', @VALUE)"/>
                </xsl:for-each>
              </hlzv:ASCIIText>
            </hlzv:ResourceItem>
          </xsl:if>
          <xsl:for-each select="@LINK">
            <hlzv:ResourceItem>
              <xsl:choose>
                <xsl:when test="starts-with(., '#')">
                  <hlzv:Relation Target="{substring(., 2)}"/>
                </xsl:when>
                <xsl:when test="contains(., '://') or starts-with(., 'mailto:')">
                  <hlzv:Hyperlink Url="{.}" Name="{.}"/>
                </xsl:when>
                <xsl:otherwise>
                  <hlzv:Hyperlink Path="{.}"/>
                </xsl:otherwise>
              </xsl:choose>
            </hlzv:ResourceItem>
          </xsl:for-each>
          <xsl:for-each select="arrowlink[@DESTINATION]">
            <hlzv:ResourceItem>
              <hlzv:Relation Target="{@DESTINATION}">
                <xsl:if test="string-length(@COLOR) = 7">
                  <xsl:attribute name="LineColor"><xsl:value-of select="@COLOR"/></xsl:attribute>
                </xsl:if>
                <xsl:if test="@WIDTH"><xsl:attribute name="LineWidth"><xsl:value-of select="@WIDTH"/></xsl:attribute></xsl:if>
              </hlzv:Relation>
            </hlzv:ResourceItem>
          </xsl:for-each>
        </hlzv:BranchResources>
      </xsl:if>
      <xsl:if test="node">
        <hlzv:SubBranches>
          <!-- The mind map shows the root's branches clockwise: those on the right first, top to bottom, then
               those on the left bottom to top. No instruction wraps the others' templates: each level of a deep
               map nests as few of them as it can. -->
          <xsl:apply-templates select="node[not(@POSITION = 'left' and ../parent::map)]"/>
          <xsl:for-each select="node[@POSITION = 'left' and ../parent::map]">
            <xsl:sort select="position()" data-type="number" order="descending"/>
            <xsl:apply-templates select="."/>
          </xsl:for-each>
        </hlzv:SubBranches>
      </xsl:if>
    </hlzv:Branch>
  </xsl:template>
</xsl:stylesheet>

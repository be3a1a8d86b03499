<?xml version="1.0" encoding="UTF-8"?>
<!-- A branch of a map and its subtree as WordprocessingML body content: the branch as the title, its
     subbranches as headings by depth, with the placeholders and markers the Word exporter replaces by pictures,
     notes, comments, floating objects, connections and hyperlinks. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"
    xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    exclude-result-prefixes="r">
  <xsl:output method="xml" encoding="UTF-8"/>
  <xsl:param name="include_branchpicture_placeholders" select="'YES'"/>
  <xsl:param name="include_textnote_placeholders" select="'YES'"/>
  <xsl:param name="include_branchcomments_markers" select="'YES'"/>
  <xsl:param name="include_branchfloatingcomments_markers" select="'YES'"/>
  <xsl:param name="include_branchfloatingpictures_markers" select="'YES'"/>
  <xsl:param name="include_branchconnections" select="'YES'"/>
  <xsl:param name="include_attached_text_as_hypelink" select="'YES'"/>
  <xsl:param name="include_attached_button_as_hypelink" select="'YES'"/>
  <xsl:param name="include_attached_hypelink" select="'YES'"/>
  <xsl:param name="include_attached_flash_as_hypelink" select="'YES'"/>
  <xsl:param name="include_attached_video_as_hypelink" select="'YES'"/>
  <xsl:param name="include_attached_sound_as_hypelink" select="'YES'"/>
  <xsl:param name="include_attached_image_as_hypelink" select="'NO'"/>
  <xsl:param name="include_attached_image_in_document" select="'YES'"/>
  <xsl:param name="branch_to_export_uid" select="''"/>

  <xsl:template match="/">
    <wordml>
      <w:body>
        <xsl:apply-templates select="//branch[@uid = $branch_to_export_uid]">
          <xsl:with-param name="depth" select="0"/>
        </xsl:apply-templates>
      </w:body>
    </wordml>
  </xsl:template>

  <xsl:template name="title">
    <xsl:choose>
      <xsl:when test="title"><xsl:value-of select="title"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="@title"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="branch">
    <xsl:param name="depth"/>
    <xsl:variable name="uid" select="@uid"/>
    <xsl:variable name="targeted" select="//connection[@target = concat('branch:', $uid)]"/>
    <xsl:variable name="style">
      <xsl:choose>
        <xsl:when test="$depth = 0">Title</xsl:when>
        <xsl:when test="$depth &gt; 9">Heading9</xsl:when>
        <xsl:otherwise><xsl:value-of select="concat('Heading', $depth)"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:if test="$targeted and $include_branchconnections = 'YES'">
      <w:bookmarkStart w:id="!!!{generate-id()}" w:name="brt{$uid}"/>
    </xsl:if>
    <w:p>
      <w:pPr><w:pStyle w:val="{$style}"/></w:pPr>
      <w:r><w:t xml:space="preserve"><xsl:call-template name="title"/></w:t></w:r>
      <xsl:if test="comment and $include_branchcomments_markers = 'YES'">
        <w:r><w:t><branchCommentMarker title="{comment/title}"/></w:t></w:r>
      </xsl:if>
    </w:p>
    <xsl:if test="$targeted and $include_branchconnections = 'YES'">
      <w:bookmarkEnd w:id="!!!{generate-id()}"/>
    </xsl:if>
    <xsl:if test="picture and $include_branchpicture_placeholders = 'YES'">
      <branchImagePlaceHolder uid="{$uid}"/>
    </xsl:if>
    <xsl:if test="$include_textnote_placeholders = 'YES'">
      <xsl:for-each select="note[not(@export = '0')]">
        <branchNotePlaceHolder uid="{@uid}"/>
      </xsl:for-each>
    </xsl:if>
    <xsl:if test="$include_branchfloatingcomments_markers = 'YES'">
      <xsl:for-each select="/document/comment[connection/@target = concat('branch:', $uid)]">
        <floatingCommentMarker uid="{@uid}" title="{title}"/>
      </xsl:for-each>
    </xsl:if>
    <xsl:if test="$include_branchfloatingpictures_markers = 'YES'">
      <xsl:for-each select="/document/picture[connection/@target = concat('branch:', $uid)]">
        <floatingPictureMarker uid="{@uid}"/>
      </xsl:for-each>
    </xsl:if>
    <xsl:if test="$include_branchconnections = 'YES'">
      <xsl:for-each select="connection[not(@export = '0')]">
        <branchConnectionMarker uid="{@uid}"/>
      </xsl:for-each>
    </xsl:if>
    <xsl:for-each select="reference[not(@export = '0')]">
      <xsl:variable name="prefix">
        <xsl:choose>
          <xsl:when test="@showAsButton = '1'">btn_at</xsl:when>
          <xsl:otherwise>_ZV3AT</xsl:otherwise>
        </xsl:choose>
      </xsl:variable>
      <xsl:variable name="wanted" select="(@showAsButton = '1' and $include_attached_button_as_hypelink = 'YES') or
          (not(@showAsButton = '1') and (
            ((@type = 'web' or @type = 'mail' or @type = 'file' or @type = 'folder') and $include_attached_hypelink = 'YES') or
            (@type = 'text' and $include_attached_text_as_hypelink = 'YES') or
            (@type = 'flash' and $include_attached_flash_as_hypelink = 'YES') or
            (@type = 'video' and $include_attached_video_as_hypelink = 'YES') or
            (@type = 'sound' and $include_attached_sound_as_hypelink = 'YES') or
            (@type = 'picture' and $include_attached_image_as_hypelink = 'YES')))"/>
      <xsl:choose>
        <xsl:when test="@type = 'picture' and not(@showAsButton = '1') and $include_attached_image_in_document = 'YES'">
          <attachedImagePlaceholder uid="{@uid}"/>
        </xsl:when>
        <xsl:when test="$wanted">
          <hyperlinkPlaceholder uid="{@uid}" target="{@target}" name_prefix="{$prefix}" title="{@title}"/>
        </xsl:when>
      </xsl:choose>
    </xsl:for-each>
    <xsl:apply-templates select="branch[not(@export = '0')]">
      <xsl:with-param name="depth" select="$depth + 1"/>
    </xsl:apply-templates>
  </xsl:template>
</xsl:stylesheet>

<?xml version="1.0" encoding="UTF-8"?>
<!-- Turns the native bibliography sources part into Word bibliography sources. Written by hand for the
     Word export: each native source becomes one b:Source whose b:Tag is the native source id. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:b="http://schemas.openxmlformats.org/officeDocument/2006/bibliography">
  <xsl:output method="xml" encoding="UTF-8"/>
  <xsl:variable name="lower" select="'abcdefghijklmnopqrstuvwxyz'"/>
  <xsl:variable name="upper" select="'ABCDEFGHIJKLMNOPQRSTUVWXYZ'"/>

  <xsl:template match="/">
    <b:Sources>
      <xsl:apply-templates select="//source"/>
    </b:Sources>
  </xsl:template>

  <xsl:template match="source">
    <b:Source>
      <b:Tag>
        <xsl:choose>
          <xsl:when test="properties.list/p[@n='source.id']/@v">
            <xsl:value-of select="properties.list/p[@n='source.id']/@v"/>
          </xsl:when>
          <xsl:otherwise><xsl:value-of select="@Id"/></xsl:otherwise>
        </xsl:choose>
      </b:Tag>
      <b:SourceType><xsl:value-of select="@n"/></b:SourceType>
      <xsl:if test="properties.list/persons[persons.list/person]">
        <b:Author>
          <xsl:apply-templates select="properties.list/persons[persons.list/person]"/>
        </b:Author>
      </xsl:if>
      <xsl:apply-templates select="properties.list/p[starts-with(@n, 'source.') and @n != 'source.id' and @v != '']"/>
    </b:Source>
  </xsl:template>

  <xsl:template match="persons">
    <xsl:element name="b:{@n}">
      <b:NameList>
        <xsl:for-each select="persons.list/person">
          <b:Person>
            <b:Last><xsl:value-of select="properties.list/p[@n='person.lastName']/@v"/></b:Last>
            <b:First><xsl:value-of select="properties.list/p[@n='person.firstName']/@v"/></b:First>
            <b:Middle><xsl:value-of select="properties.list/p[@n='person.middleName']/@v"/></b:Middle>
          </b:Person>
        </xsl:for-each>
      </b:NameList>
    </xsl:element>
  </xsl:template>

  <!-- source.title gives b:Title, source.journalName b:JournalName, source.url b:URL. -->
  <xsl:template match="p">
    <xsl:variable name="name" select="substring-after(@n, 'source.')"/>
    <xsl:variable name="element">
      <xsl:choose>
        <xsl:when test="$name = 'url'">URL</xsl:when>
        <xsl:otherwise>
          <xsl:value-of select="concat(translate(substring($name, 1, 1), $lower, $upper), substring($name, 2))"/>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:element name="b:{$element}"><xsl:value-of select="@v"/></xsl:element>
  </xsl:template>
</xsl:stylesheet>

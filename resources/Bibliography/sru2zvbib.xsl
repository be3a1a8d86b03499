<?xml version="1.0" encoding="UTF-8"?>
<!-- An SRU 1.1 searchRetrieve reply with Dublin Core records turned into the search-result form that the
     engine reads. A record is a source of the type the search filtered for ($type), or without a filter:
     a film when its dc:type names moving images or a film, a journal article when it has a dc:source (the
     journal it appeared in), an internet site when its dc:type or dc:format names an online resource, else a
     book. Every source takes "title" (before a " / " statement of responsibility), the creators as persons
     ("Last, First [role]"; directors of a film, authors of the others) and "year" from the date; a book and
     an article "city" and "publisher" from "City : Publisher" and an ISBN or ISSN as "standardnumber"; an
     article "journalname" from the source (without a leading "In: "); an internet site "url" from an
     identifier that is a web address. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:srw="http://www.loc.gov/zing/srw/"
                xmlns:dc="http://purl.org/dc/elements/1.1/"
                exclude-result-prefixes="srw dc">
  <xsl:output method="xml" encoding="UTF-8"/>
  <xsl:param name="type" select="''"/>

  <xsl:template match="/">
    <HLDocument3>
      <searchresult>
        <properties.list>
          <p n="searchresult.recordsinsearch" v="{normalize-space(/srw:searchRetrieveResponse/srw:numberOfRecords)}"/>
          <xsl:if test="/srw:searchRetrieveResponse/srw:nextRecordPosition">
            <p n="searchresult.nextrecordposition"
               v="{normalize-space(/srw:searchRetrieveResponse/srw:nextRecordPosition)}"/>
          </xsl:if>
        </properties.list>
        <bibsearchsources.list>
          <xsl:apply-templates select="/srw:searchRetrieveResponse/srw:records/srw:record/srw:recordData/*"/>
        </bibsearchsources.list>
      </searchresult>
    </HLDocument3>
  </xsl:template>

  <xsl:template match="*">
    <xsl:variable name="kinds"
                  select="translate(concat(' ', dc:type, ' ', dc:format), 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')"/>
    <xsl:variable name="sourceType">
      <xsl:choose>
        <xsl:when test="$type != ''"><xsl:value-of select="$type"/></xsl:when>
        <xsl:when test="contains($kinds, 'movingimage') or contains($kinds, 'film')">Film</xsl:when>
        <xsl:when test="dc:source">JournalArticle</xsl:when>
        <xsl:when test="contains($kinds, 'online')">InternetSite</xsl:when>
        <xsl:otherwise>Book</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <source n="{$sourceType}">
      <properties.list>
        <xsl:if test="dc:creator">
          <persons>
            <xsl:attribute name="n">
              <xsl:choose>
                <xsl:when test="$sourceType = 'Film'">Director</xsl:when>
                <xsl:otherwise>Author</xsl:otherwise>
              </xsl:choose>
            </xsl:attribute>
            <persons.list>
              <xsl:for-each select="dc:creator">
                <xsl:variable name="name">
                  <xsl:choose>
                    <xsl:when test="contains(., ' [')"><xsl:value-of select="normalize-space(substring-before(., ' ['))"/></xsl:when>
                    <xsl:otherwise><xsl:value-of select="normalize-space(.)"/></xsl:otherwise>
                  </xsl:choose>
                </xsl:variable>
                <person>
                  <properties.list>
                    <xsl:choose>
                      <xsl:when test="contains($name, ', ')">
                        <p n="person.firstName" v="{substring-after($name, ', ')}"/>
                        <p n="person.lastName" v="{substring-before($name, ', ')}"/>
                      </xsl:when>
                      <xsl:otherwise>
                        <p n="person.lastName" v="{$name}"/>
                      </xsl:otherwise>
                    </xsl:choose>
                  </properties.list>
                </person>
              </xsl:for-each>
            </persons.list>
          </persons>
        </xsl:if>
        <xsl:for-each select="dc:title[1]">
          <xsl:choose>
            <xsl:when test="contains(., ' / ')"><p n="source.title" v="{normalize-space(substring-before(., ' / '))}"/></xsl:when>
            <xsl:otherwise><p n="source.title" v="{normalize-space(.)}"/></xsl:otherwise>
          </xsl:choose>
        </xsl:for-each>
        <xsl:for-each select="dc:date[1]">
          <p n="source.year" v="{normalize-space(.)}"/>
        </xsl:for-each>
        <xsl:if test="$sourceType = 'Book' or $sourceType = 'JournalArticle'">
          <xsl:for-each select="dc:publisher[1]">
            <xsl:choose>
              <xsl:when test="contains(., ' : ')">
                <p n="source.city" v="{normalize-space(substring-before(., ' : '))}"/>
                <p n="source.publisher" v="{normalize-space(substring-after(., ' : '))}"/>
              </xsl:when>
              <xsl:otherwise><p n="source.publisher" v="{normalize-space(.)}"/></xsl:otherwise>
            </xsl:choose>
          </xsl:for-each>
          <xsl:for-each select="dc:identifier[contains(@*[local-name() = 'type'], 'ISBN') or contains(@*[local-name() = 'type'], 'ISSN')][1]">
            <p n="source.standardnumber" v="{normalize-space(.)}"/>
          </xsl:for-each>
        </xsl:if>
        <xsl:if test="$sourceType = 'JournalArticle'">
          <xsl:for-each select="dc:source[1]">
            <xsl:choose>
              <xsl:when test="starts-with(normalize-space(.), 'In: ')"><p n="source.journalname" v="{substring-after(normalize-space(.), 'In: ')}"/></xsl:when>
              <xsl:otherwise><p n="source.journalname" v="{normalize-space(.)}"/></xsl:otherwise>
            </xsl:choose>
          </xsl:for-each>
        </xsl:if>
        <xsl:if test="$sourceType = 'InternetSite'">
          <xsl:for-each select="dc:identifier[starts-with(normalize-space(.), 'http://') or starts-with(normalize-space(.), 'https://')][1]">
            <p n="source.url" v="{normalize-space(.)}"/>
          </xsl:for-each>
        </xsl:if>
      </properties.list>
    </source>
  </xsl:template>
</xsl:stylesheet>

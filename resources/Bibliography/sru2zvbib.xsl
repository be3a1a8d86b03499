<?xml version="1.0" encoding="UTF-8"?>
<!-- An SRU 1.1 searchRetrieve reply with Dublin Core records turned into the search-result form that the
     engine reads. Every record becomes a book: "title" (before a " / " statement of responsibility), the
     creators as authors ("Last, First [role]"), "year" from the date, "city" and "publisher" from
     "City : Publisher", and an ISBN as "standardnumber". -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:srw="http://www.loc.gov/zing/srw/"
                xmlns:dc="http://purl.org/dc/elements/1.1/"
                exclude-result-prefixes="srw dc">
  <xsl:output method="xml" encoding="UTF-8"/>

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
    <source n="Book">
      <properties.list>
        <xsl:if test="dc:creator">
          <persons n="Author">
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
        <xsl:for-each select="dc:publisher[1]">
          <xsl:choose>
            <xsl:when test="contains(., ' : ')">
              <p n="source.city" v="{normalize-space(substring-before(., ' : '))}"/>
              <p n="source.publisher" v="{normalize-space(substring-after(., ' : '))}"/>
            </xsl:when>
            <xsl:otherwise><p n="source.publisher" v="{normalize-space(.)}"/></xsl:otherwise>
          </xsl:choose>
        </xsl:for-each>
        <xsl:for-each select="dc:identifier[contains(@*[local-name() = 'type'], 'ISBN')][1]">
          <p n="source.standardnumber" v="{normalize-space(.)}"/>
        </xsl:for-each>
      </properties.list>
    </source>
  </xsl:template>
</xsl:stylesheet>

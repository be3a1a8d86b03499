<?xml version="1.0" encoding="UTF-8"?>
<!-- The reply of the application's own bibliography search service:
       <bibsearch>
         <property name="recordsinsearch">57</property> ...
         <record type="Book"><field name="title">...</field><person role="Author" first="" middle="" last=""/>...</record> ...
       </bibsearch>
     turned into the search-result form that the engine reads. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8"/>

  <xsl:template match="/">
    <HLDocument3>
      <searchresult>
        <properties.list>
          <xsl:for-each select="bibsearch/property">
            <p n="searchresult.{@name}" v="{normalize-space(.)}"/>
          </xsl:for-each>
        </properties.list>
        <bibsearchsources.list>
          <xsl:apply-templates select="bibsearch/record"/>
        </bibsearchsources.list>
      </searchresult>
    </HLDocument3>
  </xsl:template>

  <xsl:template match="record">
    <source n="{@type}">
      <properties.list>
        <xsl:for-each select="person[not(@role = preceding-sibling::person/@role)]">
          <xsl:variable name="role" select="@role"/>
          <persons n="{$role}">
            <persons.list>
              <xsl:for-each select="../person[@role = $role]">
                <person>
                  <properties.list>
                    <p n="person.firstName" v="{@first}"/>
                    <p n="person.lastName" v="{@last}"/>
                    <p n="person.middleName" v="{@middle}"/>
                  </properties.list>
                </person>
              </xsl:for-each>
            </persons.list>
          </persons>
        </xsl:for-each>
        <xsl:for-each select="field">
          <p n="source.{@name}" v="{.}"/>
        </xsl:for-each>
      </properties.list>
    </source>
  </xsl:template>
</xsl:stylesheet>

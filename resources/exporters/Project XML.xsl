<?xml version="1.0" encoding="UTF-8"?>
<!-- Elements are written in the order of the Project XML schema's sequences. -->
<!-- The intermediate XML as Project XML: every branch a task in document order with its outline level, name,
     dates, duration, completion, priority, constraint, deadline, notes and links with their lags; task
     resources with their assignments; the project settings and the project calendar. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:hlzv="http://www.plexmora.com/xml/PlexmoraXML" xmlns="http://schemas.microsoft.com/project"
    exclude-result-prefixes="hlzv">
  <xsl:output method="xml" encoding="UTF-8" indent="yes" standalone="yes"/>

  <xsl:variable name="root" select="/hlzv:Plexmora"/>
  <xsl:variable name="project" select="$root/hlzv:Project"/>
  <xsl:variable name="branches" select="$root/hlzv:Roots//hlzv:Branch"/>
  <xsl:key name="branch" match="hlzv:Branch" use="@Id"/>

  <!-- A duration text "PT%iH%02iM%02iS" as tenths of minutes. -->
  <xsl:template name="tenths">
    <xsl:param name="duration"/>
    <xsl:variable name="hours" select="number(substring-before(substring-after($duration, 'PT'), 'H'))"/>
    <xsl:variable name="minutes" select="number(substring-before(substring-after($duration, 'H'), 'M'))"/>
    <xsl:variable name="seconds" select="number(substring-before(substring-after($duration, 'M'), 'S'))"/>
    <xsl:value-of select="round(($hours * 3600 + $minutes * 60 + $seconds) div 6)"/>
  </xsl:template>

  <xsl:template match="/">
    <Project>
      <SaveVersion>14</SaveVersion>
      <Name><xsl:value-of select="$root/hlzv:SummeryInfo/@Title"/></Name>
      <xsl:if test="$root/hlzv:SummeryInfo/@Title"><Title><xsl:value-of select="$root/hlzv:SummeryInfo/@Title"/></Title></xsl:if>
      <ScheduleFromStart><xsl:value-of select="number(not($project/@FinishDate))"/></ScheduleFromStart>
      <xsl:if test="$project/@StartDate"><StartDate><xsl:value-of select="$project/@StartDate"/></StartDate></xsl:if>
      <xsl:if test="$project/@FinishDate"><FinishDate><xsl:value-of select="$project/@FinishDate"/></FinishDate></xsl:if>
      <xsl:if test="$project/@CurrencyDecimals"><CurrencyDigits><xsl:value-of select="$project/@CurrencyDecimals"/></CurrencyDigits></xsl:if>
      <xsl:if test="$project/@CurrencySymbol"><CurrencySymbol><xsl:value-of select="$project/@CurrencySymbol"/></CurrencySymbol></xsl:if>
      <xsl:if test="$project/@CurrencySymbolMode">
        <CurrencySymbolPosition><xsl:value-of select="$project/@CurrencySymbolMode"/></CurrencySymbolPosition>
      </xsl:if>
      <CalendarUID>1</CalendarUID>
      <xsl:if test="$project/@DefaultStartTime"><DefaultStartTime><xsl:value-of select="$project/@DefaultStartTime"/></DefaultStartTime></xsl:if>
      <xsl:if test="$project/@DefaultFinishTime"><DefaultFinishTime><xsl:value-of select="$project/@DefaultFinishTime"/></DefaultFinishTime></xsl:if>
      <xsl:if test="$project/@WorkingTimePerDay"><MinutesPerDay><xsl:value-of select="$project/@WorkingTimePerDay"/></MinutesPerDay></xsl:if>
      <xsl:if test="$project/@WorkingTimePerWeek"><MinutesPerWeek><xsl:value-of select="$project/@WorkingTimePerWeek"/></MinutesPerWeek></xsl:if>
      <xsl:if test="$project/@WorkingDaysPerMonth"><DaysPerMonth><xsl:value-of select="$project/@WorkingDaysPerMonth"/></DaysPerMonth></xsl:if>
      <xsl:if test="$project/@DefaultDurationFormat"><DurationFormat><xsl:value-of select="$project/@DefaultDurationFormat"/></DurationFormat></xsl:if>
      <xsl:if test="$project/@WeekStartDay"><WeekStartDay><xsl:value-of select="$project/@WeekStartDay"/></WeekStartDay></xsl:if>
      <!-- Bar colours travel in two custom text fields, found again by their aliases. -->
      <xsl:if test="//hlzv:Task/@FillColor or //hlzv:Task/@BorderColor">
        <ExtendedAttributes>
          <ExtendedAttribute><FieldID>188743731</FieldID><FieldName>Text1</FieldName><Alias>Task Fill Color</Alias></ExtendedAttribute>
          <ExtendedAttribute><FieldID>188743734</FieldID><FieldName>Text2</FieldName><Alias>Task Border Color</Alias></ExtendedAttribute>
        </ExtendedAttributes>
      </xsl:if>
      <Calendars>
        <xsl:for-each select="$project/hlzv:Calendar[1]">
          <xsl:call-template name="calendar"><xsl:with-param name="uid" select="1"/></xsl:call-template>
        </xsl:for-each>
        <xsl:if test="not($project/hlzv:Calendar)">
          <Calendar><UID>1</UID><Name>Standard</Name><IsBaseCalendar>1</IsBaseCalendar><BaseCalendarUID>-1</BaseCalendarUID></Calendar>
        </xsl:if>
        <xsl:for-each select="$project/hlzv:Calendars/hlzv:Calendar">
          <xsl:call-template name="calendar"><xsl:with-param name="uid" select="position() + 1"/></xsl:call-template>
        </xsl:for-each>
      </Calendars>
      <Tasks>
        <xsl:apply-templates select="$branches"/>
      </Tasks>
      <Resources>
        <xsl:for-each select="$root/hlzv:TaskResources/hlzv:Resource">
          <Resource>
            <UID><xsl:value-of select="position()"/></UID>
            <ID><xsl:value-of select="position()"/></ID>
            <Name><xsl:value-of select="@Name"/></Name>
            <Type><xsl:value-of select="number(@Type = '1')"/></Type>
            <xsl:if test="@MaterialLabel"><MaterialLabel><xsl:value-of select="@MaterialLabel"/></MaterialLabel></xsl:if>
            <xsl:if test="@Email"><EmailAddress><xsl:value-of select="@Email"/></EmailAddress></xsl:if>
            <xsl:if test="@StandardRate"><StandardRate><xsl:value-of select="@StandardRate"/></StandardRate></xsl:if>
            <xsl:if test="@StandardRateFormat"><StandardRateFormat><xsl:value-of select="@StandardRateFormat"/></StandardRateFormat></xsl:if>
          </Resource>
        </xsl:for-each>
      </Resources>
      <Assignments>
        <xsl:for-each select="$branches/hlzv:Resources/hlzv:Resource">
          <xsl:variable name="name" select="string(.)"/>
          <xsl:variable name="resource" select="$root/hlzv:TaskResources/hlzv:Resource[@Name = $name][1]"/>
          <xsl:if test="$resource">
            <Assignment>
              <UID><xsl:value-of select="position()"/></UID>
              <TaskUID><xsl:value-of select="../../@Id"/></TaskUID>
              <ResourceUID><xsl:value-of select="count($resource/preceding-sibling::hlzv:Resource) + 1"/></ResourceUID>
              <xsl:if test="@Units"><Units><xsl:value-of select="@Units"/></Units></xsl:if>
              <xsl:if test="@Work"><Work><xsl:value-of select="@Work"/></Work></xsl:if>
            </Assignment>
          </xsl:if>
        </xsl:for-each>
      </Assignments>
    </Project>
  </xsl:template>

  <xsl:template name="calendar">
    <xsl:param name="uid"/>
    <Calendar>
      <UID><xsl:value-of select="$uid"/></UID>
      <Name>
        <xsl:choose>
          <xsl:when test="@Name"><xsl:value-of select="@Name"/></xsl:when>
          <xsl:otherwise>Standard</xsl:otherwise>
        </xsl:choose>
      </Name>
      <IsBaseCalendar>1</IsBaseCalendar>
      <BaseCalendarUID>-1</BaseCalendarUID>
      <xsl:variable name="days" select="hlzv:WeekDays/*[@DayType &gt;= 0 and @DayType &lt;= 6]"/>
      <xsl:if test="$days">
        <WeekDays>
          <xsl:for-each select="$days">
            <WeekDay>
              <DayType><xsl:value-of select="(@DayType + 1) mod 7 + 1"/></DayType>
              <DayWorking><xsl:value-of select="number(@DayWorking = '1')"/></DayWorking>
              <xsl:apply-templates select="hlzv:WorkingTimes"/>
            </WeekDay>
          </xsl:for-each>
        </WeekDays>
      </xsl:if>
      <xsl:variable name="exceptions" select="hlzv:WeekDays/*[not(@DayType &gt;= 0 and @DayType &lt;= 6)][hlzv:TimePeriod]"/>
      <xsl:if test="$exceptions">
        <Exceptions>
          <xsl:for-each select="$exceptions">
            <Exception>
              <EnteredByOccurrences>0</EnteredByOccurrences>
              <TimePeriod>
                <FromDate><xsl:value-of select="hlzv:TimePeriod/@FromDate"/></FromDate>
                <ToDate><xsl:value-of select="hlzv:TimePeriod/@ToDate"/></ToDate>
              </TimePeriod>
              <Occurrences>1</Occurrences>
              <Name>Exception</Name>
              <Type>1</Type>
              <DayWorking><xsl:value-of select="number(@DayWorking = '1')"/></DayWorking>
              <xsl:apply-templates select="hlzv:WorkingTimes"/>
            </Exception>
          </xsl:for-each>
        </Exceptions>
      </xsl:if>
    </Calendar>
  </xsl:template>

  <xsl:template match="hlzv:WorkingTimes">
    <WorkingTimes>
      <xsl:for-each select="hlzv:WorkingTime">
        <WorkingTime><FromTime><xsl:value-of select="@FromTime"/></FromTime><ToTime><xsl:value-of select="@ToTime"/></ToTime></WorkingTime>
      </xsl:for-each>
    </WorkingTimes>
  </xsl:template>

  <xsl:template match="hlzv:Branch">
    <xsl:variable name="task" select="hlzv:TimeInfo/hlzv:Task"/>
    <xsl:variable name="note" select="hlzv:BranchResources/hlzv:ResourceItem/*[self::hlzv:RtfText or self::hlzv:HTMLText or self::hlzv:ASCIIText][1]"/>
    <Task>
      <UID><xsl:value-of select="@Id"/></UID>
      <ID><xsl:value-of select="position()"/></ID>
      <Name><xsl:value-of select="hlzv:BranchText"/></Name>
      <xsl:if test="$task/@Active = '0'"><Active>0</Active></xsl:if>
      <xsl:if test="$task/@Manual = '1'"><Manual>1</Manual></xsl:if>
      <xsl:if test="$task/@CreateDate"><CreateDate><xsl:value-of select="$task/@CreateDate"/></CreateDate></xsl:if>
      <xsl:if test="$task/@Contact"><Contact><xsl:value-of select="$task/@Contact"/></Contact></xsl:if>
      <OutlineLevel><xsl:value-of select="count(ancestor::hlzv:Branch) + 1"/></OutlineLevel>
      <Priority>
        <xsl:choose>
          <xsl:when test="@Priority"><xsl:value-of select="@Priority"/></xsl:when>
          <xsl:otherwise>500</xsl:otherwise>
        </xsl:choose>
      </Priority>
      <xsl:if test="hlzv:TimeInfo/@Start"><Start><xsl:value-of select="hlzv:TimeInfo/@Start"/></Start></xsl:if>
      <xsl:if test="hlzv:TimeInfo/@End"><Finish><xsl:value-of select="hlzv:TimeInfo/@End"/></Finish></xsl:if>
      <xsl:if test="$task/@Duration"><Duration><xsl:value-of select="$task/@Duration"/></Duration></xsl:if>
      <xsl:if test="$task/@DurationFormat"><DurationFormat><xsl:value-of select="$task/@DurationFormat"/></DurationFormat></xsl:if>
      <xsl:if test="$task/@EffortDriven"><EffortDriven><xsl:value-of select="$task/@EffortDriven"/></EffortDriven></xsl:if>
      <Milestone><xsl:value-of select="number($task/@Milestone = '1')"/></Milestone>
      <Summary><xsl:value-of select="number(boolean(hlzv:SubBranches/hlzv:Branch))"/></Summary>
      <PercentComplete><xsl:value-of select="number(concat('0', @PercentComplete))"/></PercentComplete>
      <xsl:if test="$task/@Cost"><Cost><xsl:value-of select="round($task/@Cost * 100)"/></Cost></xsl:if>
      <xsl:if test="$task/@ConstraintType"><ConstraintType><xsl:value-of select="$task/@ConstraintType"/></ConstraintType></xsl:if>
      <xsl:if test="$task/@ConstraintDate"><ConstraintDate><xsl:value-of select="$task/@ConstraintDate"/></ConstraintDate></xsl:if>
      <xsl:if test="$task/@Deadline"><Deadline><xsl:value-of select="$task/@Deadline"/></Deadline></xsl:if>
      <xsl:choose>
        <xsl:when test="$note/self::hlzv:ASCIIText"><Notes><xsl:value-of select="$note"/></Notes></xsl:when>
        <xsl:when test="$note"><Notes><xsl:value-of select="$note/@PlainText"/></Notes></xsl:when>
      </xsl:choose>
      <xsl:for-each select="$task/hlzv:Predecessors/hlzv:TaskRelation[key('branch', @Predecessor)]">
        <PredecessorLink>
          <PredecessorUID><xsl:value-of select="@Predecessor"/></PredecessorUID>
          <Type>
            <xsl:choose>
              <xsl:when test="@Type"><xsl:value-of select="@Type"/></xsl:when>
              <xsl:otherwise>1</xsl:otherwise>
            </xsl:choose>
          </Type>
          <xsl:variable name="format" select="number(concat('0', @LagFormat))"/>
          <LinkLag>
            <xsl:choose>
              <xsl:when test="$format = 19 or $format = 20 or $format = 51 or $format = 52">
                <xsl:value-of select="number(@LinkLag) * 10"/>
              </xsl:when>
              <xsl:when test="contains(@LinkLag, 'H')">
                <xsl:call-template name="tenths"><xsl:with-param name="duration" select="@LinkLag"/></xsl:call-template>
              </xsl:when>
              <xsl:otherwise>0</xsl:otherwise>
            </xsl:choose>
          </LinkLag>
          <LagFormat><xsl:value-of select="$format"/></LagFormat>
        </PredecessorLink>
      </xsl:for-each>
      <xsl:if test="$task/@FillColor">
        <ExtendedAttribute><FieldID>188743731</FieldID><Value><xsl:value-of select="$task/@FillColor"/></Value></ExtendedAttribute>
      </xsl:if>
      <xsl:if test="$task/@BorderColor">
        <ExtendedAttribute><FieldID>188743734</FieldID><Value><xsl:value-of select="$task/@BorderColor"/></Value></ExtendedAttribute>
      </xsl:if>
    </Task>
  </xsl:template>
</xsl:stylesheet>

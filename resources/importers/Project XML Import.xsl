<?xml version="1.0" encoding="UTF-8"?>
<!-- Project XML to the intermediate XML: tasks as branches nested by their outline levels (the project summary
     task, level 0, left out), with names, notes, dates, durations, completion, priority, constraints,
     deadlines and links with their lags; resources with their assignments; the project settings and its
     calendar with week days and exception periods, and the calendars of the resources. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:p="http://schemas.microsoft.com/project"
    xmlns:hlzv="http://www.plexmora.com/xml/PlexmoraXML" xmlns:exsl="http://exslt.org/common"
    exclude-result-prefixes="p exsl">
  <xsl:output method="xml" encoding="UTF-8"/>

  <xsl:key name="task" match="p:Task" use="p:UID"/>
  <xsl:key name="resource" match="p:Resource" use="p:UID"/>
  <xsl:key name="assignments" match="/p:Project/p:Assignments/p:Assignment" use="p:TaskUID"/>
  <xsl:key name="taskById" match="p:Task" use="generate-id()"/>

  <!-- A task's parent: the nearest earlier task of a lower outline level. The parents are found in one pass over
       each task list that keeps the open tasks (levels rising) as a stack; the pass yields one link per task
       that has a parent, looked up by the parent's id. -->
  <xsl:key name="children" match="hlzv:OutlineLink" use="@Parent"/>
  <xsl:variable name="outlineLinkTree">
    <xsl:for-each select="/p:Project/p:Tasks">
      <xsl:call-template name="outline-links">
        <xsl:with-param name="first" select="p:Task[1]"/>
        <xsl:with-param name="open" select="/.."/>
      </xsl:call-template>
    </xsl:for-each>
  </xsl:variable>
  <xsl:variable name="outlineLinks" select="exsl:node-set($outlineLinkTree)"/>
  <!-- Tasks taken per run of the pass: the pass recurses once per task of a run and once per run. -->
  <xsl:variable name="outlineRunLength" select="1000"/>

  <xsl:template name="outline-links">
    <xsl:param name="first"/>
    <xsl:param name="open"/>
    <xsl:variable name="run">
      <xsl:apply-templates select="$first" mode="outline">
        <xsl:with-param name="open" select="$open"/>
        <xsl:with-param name="left" select="$outlineRunLength"/>
      </xsl:apply-templates>
    </xsl:variable>
    <xsl:copy-of select="exsl:node-set($run)/hlzv:OutlineLink"/>
    <xsl:variable name="next" select="exsl:node-set($run)/hlzv:OutlineNext"/>
    <xsl:if test="$next">
      <!-- Back in the source document, where the ids are looked up. -->
      <xsl:for-each select="$first">
        <xsl:call-template name="outline-links">
          <xsl:with-param name="first" select="key('taskById', $next/@Task)"/>
          <xsl:with-param name="open" select="key('taskById', $next/hlzv:Open/@Task)"/>
        </xsl:call-template>
      </xsl:for-each>
    </xsl:if>
  </xsl:template>

  <xsl:template match="p:Task" mode="outline">
    <xsl:param name="open"/>
    <xsl:param name="left"/>
    <xsl:variable name="level" select="number(p:OutlineLevel)"/>
    <!-- The open tasks of a lower level stay open; the last of them is the parent. A task without a numeric level
         has no parent and is no parent. -->
    <xsl:variable name="lower" select="$open[number(p:OutlineLevel) &lt; $level]"/>
    <!-- A blank row is left out: it is nobody's child or parent and leaves the open tasks as they are. -->
    <xsl:variable name="blank" select="p:IsNull = '1'"/>
    <xsl:if test="$lower and not($blank)">
      <hlzv:OutlineLink Task="{generate-id()}" Parent="{generate-id($lower[last()])}"/>
    </xsl:if>
    <xsl:variable name="stack"
        select="($lower | self::p:Task[$level = $level] | $open[$level != $level])[not($blank)] | $open[$blank]"/>
    <xsl:choose>
      <xsl:when test="$left &gt; 1">
        <xsl:apply-templates select="following-sibling::p:Task[1]" mode="outline">
          <xsl:with-param name="open" select="$stack"/>
          <xsl:with-param name="left" select="$left - 1"/>
        </xsl:apply-templates>
      </xsl:when>
      <xsl:otherwise>
        <xsl:for-each select="following-sibling::p:Task[1]">
          <hlzv:OutlineNext Task="{generate-id()}">
            <xsl:for-each select="$stack"><hlzv:Open Task="{generate-id()}"/></xsl:for-each>
          </hlzv:OutlineNext>
        </xsl:for-each>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:variable name="tasks" select="/p:Project/p:Tasks/p:Task[not(p:IsNull = '1')]"/>

  <xsl:template match="/">
    <hlzv:Plexmora Time="ProjectManagement">
      <hlzv:Roots>
        <xsl:apply-templates select="$tasks[p:OutlineLevel = '1' or not(p:OutlineLevel)]"/>
      </hlzv:Roots>
      <xsl:if test="/p:Project/p:Resources/p:Resource[p:Name]">
        <hlzv:TaskResources>
          <xsl:for-each select="/p:Project/p:Resources/p:Resource[p:Name]">
            <hlzv:Resource Name="{p:Name}" StandardRate="{number(concat('0', p:StandardRate))}">
              <xsl:attribute name="Type">
                <xsl:choose>
                  <xsl:when test="p:Type = '1'">1</xsl:when>
                  <xsl:otherwise>0</xsl:otherwise>
                </xsl:choose>
              </xsl:attribute>
              <xsl:if test="p:EmailAddress"><xsl:attribute name="Email"><xsl:value-of select="p:EmailAddress"/></xsl:attribute></xsl:if>
              <xsl:if test="p:MaterialLabel">
                <xsl:attribute name="MaterialLabel"><xsl:value-of select="p:MaterialLabel"/></xsl:attribute>
              </xsl:if>
              <xsl:if test="p:StandardRateFormat">
                <xsl:attribute name="StandardRateFormat"><xsl:value-of select="p:StandardRateFormat"/></xsl:attribute>
              </xsl:if>
            </hlzv:Resource>
          </xsl:for-each>
        </hlzv:TaskResources>
      </xsl:if>
      <xsl:apply-templates select="/p:Project" mode="project"/>
    </hlzv:Plexmora>
  </xsl:template>

  <xsl:template match="p:Project" mode="project">
    <hlzv:Project WorkingTimePerDay="{p:MinutesPerDay}" WorkingTimePerWeek="{p:MinutesPerWeek}"
        WorkingDaysPerMonth="{p:DaysPerMonth}" WeekStartDay="{p:WeekStartDay}">
      <xsl:if test="p:DefaultStartTime">
        <xsl:attribute name="DefaultStartTime"><xsl:value-of select="p:DefaultStartTime"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="p:DefaultFinishTime">
        <xsl:attribute name="DefaultFinishTime"><xsl:value-of select="p:DefaultFinishTime"/></xsl:attribute>
      </xsl:if>
      <xsl:choose>
        <xsl:when test="p:ScheduleFromStart = '0'">
          <xsl:attribute name="FinishDate"><xsl:value-of select="p:FinishDate"/></xsl:attribute>
        </xsl:when>
        <xsl:otherwise>
          <xsl:attribute name="StartDate"><xsl:value-of select="p:StartDate"/></xsl:attribute>
        </xsl:otherwise>
      </xsl:choose>
      <xsl:if test="p:DurationFormat">
        <xsl:attribute name="DefaultDurationFormat"><xsl:value-of select="p:DurationFormat"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="p:CurrencySymbol">
        <xsl:attribute name="CurrencySymbol"><xsl:value-of select="p:CurrencySymbol"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="p:CurrencySymbolPosition">
        <xsl:attribute name="CurrencySymbolMode"><xsl:value-of select="p:CurrencySymbolPosition"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="p:CurrencyDigits">
        <xsl:attribute name="CurrencyDecimals"><xsl:value-of select="p:CurrencyDigits"/></xsl:attribute>
      </xsl:if>
      <xsl:variable name="calendarUID" select="p:CalendarUID"/>
      <xsl:variable name="projectCalendar"
          select="(p:Calendars/p:Calendar[p:UID = $calendarUID] | p:Calendars/p:Calendar[1])[1]"/>
      <xsl:apply-templates select="$projectCalendar"/>
      <!-- Each named resource on a calendar of its own gets that calendar, named after it, with what the
           calendar takes from a base calendar other than the project's written out. -->
      <xsl:variable name="owners"
          select="p:Resources/p:Resource[p:Name != '' and p:CalendarUID = /p:Project/p:Calendars/p:Calendar[p:UID != $projectCalendar/p:UID]/p:UID]"/>
      <xsl:if test="$owners">
        <hlzv:Calendars>
          <xsl:for-each select="$owners">
            <xsl:variable name="own" select="/p:Project/p:Calendars/p:Calendar[p:UID = current()/p:CalendarUID][1]"/>
            <xsl:apply-templates select="$own">
              <xsl:with-param name="name" select="p:Name"/>
              <xsl:with-param name="base"
                  select="/p:Project/p:Calendars/p:Calendar[p:UID = $own/p:BaseCalendarUID and p:UID != $projectCalendar/p:UID][1]"/>
            </xsl:apply-templates>
          </xsl:for-each>
        </hlzv:Calendars>
      </xsl:if>
    </hlzv:Project>
  </xsl:template>

  <!-- Week days 1 (Sunday) to 7 (Saturday) become 6 and 0 (Monday) to 5; day type 0 is an exception period.
       Newer files list each exception twice, as dated week days and as exceptions: the latter are taken. -->
  <xsl:template match="p:Calendar">
    <xsl:param name="name" select="p:Name"/>
    <xsl:param name="base" select="/.."/>
    <xsl:variable name="days" select="p:WeekDays/p:WeekDay[not(p:DayType = '0' and ../../p:Exceptions/p:Exception)]"/>
    <xsl:variable name="inherited"
        select="$base/p:WeekDays/p:WeekDay[not(p:DayType = '0' and ../../p:Exceptions/p:Exception)]
                [p:DayType = '0' or not(p:DayType = current()/p:WeekDays/p:WeekDay/p:DayType)]"/>
    <xsl:variable name="exceptions" select="$base/p:Exceptions/p:Exception[p:TimePeriod] | p:Exceptions/p:Exception[p:TimePeriod]"/>
    <hlzv:Calendar BaseCalendar="{number(p:IsBaseCalendar = '1')}" Name="{$name}">
      <xsl:if test="$days or $inherited or $exceptions">
        <hlzv:WeekDays>
          <!-- The base calendar's entries first, so that the calendar's own exceptions win. -->
          <xsl:apply-templates select="$inherited"/>
          <xsl:apply-templates select="$base/p:Exceptions/p:Exception[p:TimePeriod]"/>
          <xsl:apply-templates select="$days"/>
          <xsl:apply-templates select="p:Exceptions/p:Exception[p:TimePeriod]"/>
        </hlzv:WeekDays>
      </xsl:if>
    </hlzv:Calendar>
  </xsl:template>

  <xsl:template match="p:WeekDay">
    <hlzv:WeekDay DayWorking="{number(p:DayWorking = '1')}">
      <xsl:attribute name="DayType">
        <xsl:choose>
          <xsl:when test="p:DayType = '0'">-1</xsl:when>
          <xsl:otherwise><xsl:value-of select="(p:DayType + 5) mod 7"/></xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
      <xsl:apply-templates select="p:TimePeriod"/>
      <xsl:apply-templates select="p:WorkingTimes"/>
    </hlzv:WeekDay>
  </xsl:template>

  <xsl:template match="p:Exception">
    <hlzv:WeekDays DayType="-1" DayWorking="{number(p:DayWorking = '1')}">
      <xsl:apply-templates select="p:TimePeriod"/>
      <xsl:apply-templates select="p:WorkingTimes"/>
    </hlzv:WeekDays>
  </xsl:template>

  <xsl:template match="p:TimePeriod">
    <hlzv:TimePeriod FromDate="{p:FromDate}" ToDate="{p:ToDate}"/>
  </xsl:template>

  <xsl:template match="p:WorkingTimes">
    <hlzv:WorkingTimes>
      <xsl:for-each select="p:WorkingTime[p:FromTime]">
        <hlzv:WorkingTime FromTime="{p:FromTime}" ToTime="{p:ToTime}"/>
      </xsl:for-each>
    </hlzv:WorkingTimes>
  </xsl:template>

  <!-- Tenths of minutes as a duration text "PT%iH%02iM%02iS". -->
  <xsl:template name="duration">
    <xsl:param name="tenths"/>
    <!-- A negative span carries its sign on every component, as the reader adds them up. -->
    <xsl:variable name="signed" select="round(number($tenths) * 6)"/>
    <xsl:variable name="sign" select="substring('-', 1, number($signed &lt; 0))"/>
    <xsl:variable name="seconds" select="$signed * (1 - 2 * number($signed &lt; 0))"/>
    <xsl:value-of select="concat('PT', $sign, floor($seconds div 3600), 'H', $sign,
        format-number(floor($seconds mod 3600 div 60), '00'), 'M', $sign, format-number($seconds mod 60, '00'), 'S')"/>
  </xsl:template>

  <!-- Bar colours: the custom fields whose aliases name them, as map colours. -->
  <xsl:variable name="fillColorField"
      select="/p:Project/p:ExtendedAttributes/p:ExtendedAttribute[p:Alias = 'Task Fill Color'][1]/p:FieldID"/>
  <xsl:variable name="borderColorField"
      select="/p:Project/p:ExtendedAttributes/p:ExtendedAttribute[p:Alias = 'Task Border Color'][1]/p:FieldID"/>

  <xsl:template name="colour">
    <xsl:param name="name"/>
    <xsl:param name="field"/>
    <xsl:variable name="value" select="p:ExtendedAttribute[$field and p:FieldID = $field][1]/p:Value"/>
    <xsl:if test="$value != ''">
      <xsl:attribute name="{$name}"><xsl:value-of select="$value"/></xsl:attribute>
    </xsl:if>
  </xsl:template>

  <xsl:template match="p:Task">
    <xsl:variable name="uid" select="p:UID"/>
    <xsl:variable name="assignments" select="key('assignments', $uid)[p:ResourceUID != '-65535']"/>
    <hlzv:Branch Id="{p:UID}" PercentComplete="{number(concat('0', p:PercentComplete))}">
      <xsl:if test="p:Priority"><xsl:attribute name="Priority"><xsl:value-of select="p:Priority"/></xsl:attribute></xsl:if>
      <!-- A split task: its work stops for a while (a period of no work) and goes on; the importer names it. -->
      <xsl:variable name="work" select="key('assignments', $uid)/p:TimephasedData"/>
      <xsl:if test="$work[p:Type = '1' and p:Value = 'PT0H0M0S']/following-sibling::p:TimephasedData[p:Type = '1' and p:Value != 'PT0H0M0S']
                    or $work[p:Type = '2' and p:Value = 'PT0H0M0S']/following-sibling::p:TimephasedData[p:Type = '2' and p:Value != 'PT0H0M0S']">
        <xsl:attribute name="Split">1</xsl:attribute>
      </xsl:if>
      <hlzv:BranchText><xsl:value-of select="p:Name"/></hlzv:BranchText>
      <xsl:if test="p:Start or p:Finish">
        <hlzv:TimeInfo>
          <xsl:if test="p:Start"><xsl:attribute name="Start"><xsl:value-of select="p:Start"/></xsl:attribute></xsl:if>
          <xsl:if test="p:Finish"><xsl:attribute name="End"><xsl:value-of select="p:Finish"/></xsl:attribute></xsl:if>
          <hlzv:Task DurationFormat="{p:DurationFormat}" Duration="{p:Duration}" Milestone="{number(p:Milestone = '1')}"
              ConstraintType="{number(concat('0', p:ConstraintType))}" Cost="{number(concat('0', p:Cost)) div 100}"
              EffortDriven="{number(p:EffortDriven = '1')}">
            <xsl:if test="p:CreateDate"><xsl:attribute name="CreateDate"><xsl:value-of select="p:CreateDate"/></xsl:attribute></xsl:if>
            <xsl:if test="p:ConstraintDate">
              <xsl:attribute name="ConstraintDate"><xsl:value-of select="p:ConstraintDate"/></xsl:attribute>
            </xsl:if>
            <xsl:if test="p:Deadline"><xsl:attribute name="Deadline"><xsl:value-of select="p:Deadline"/></xsl:attribute></xsl:if>
            <xsl:if test="p:Active = '0'"><xsl:attribute name="Active">0</xsl:attribute></xsl:if>
            <xsl:if test="p:Manual = '1'"><xsl:attribute name="Manual">1</xsl:attribute></xsl:if>
            <xsl:if test="p:Contact"><xsl:attribute name="Contact"><xsl:value-of select="p:Contact"/></xsl:attribute></xsl:if>
            <xsl:call-template name="colour">
              <xsl:with-param name="name">FillColor</xsl:with-param>
              <xsl:with-param name="field" select="$fillColorField"/>
            </xsl:call-template>
            <xsl:call-template name="colour">
              <xsl:with-param name="name">BorderColor</xsl:with-param>
              <xsl:with-param name="field" select="$borderColorField"/>
            </xsl:call-template>
            <xsl:if test="p:PredecessorLink[key('task', p:PredecessorUID)]">
              <hlzv:Predecessors>
                <xsl:for-each select="p:PredecessorLink[key('task', p:PredecessorUID)]">
                  <hlzv:TaskRelation Predecessor="{p:PredecessorUID}">
                    <xsl:attribute name="Type">
                      <xsl:choose>
                        <xsl:when test="p:Type"><xsl:value-of select="p:Type"/></xsl:when>
                        <xsl:otherwise>1</xsl:otherwise>
                      </xsl:choose>
                    </xsl:attribute>
                    <xsl:variable name="format" select="number(concat('0', p:LagFormat))"/>
                    <xsl:variable name="lag">
                      <xsl:choose>
                        <xsl:when test="number(p:LinkLag) = number(p:LinkLag)"><xsl:value-of select="number(p:LinkLag)"/></xsl:when>
                        <xsl:otherwise>0</xsl:otherwise>
                      </xsl:choose>
                    </xsl:variable>
                    <xsl:attribute name="LagFormat"><xsl:value-of select="$format"/></xsl:attribute>
                    <xsl:attribute name="LinkLag">
                      <xsl:choose>
                        <xsl:when test="$format = 19 or $format = 20 or $format = 51 or $format = 52">
                          <xsl:value-of select="round($lag div 10)"/>
                        </xsl:when>
                        <xsl:otherwise>
                          <xsl:call-template name="duration">
                            <xsl:with-param name="tenths" select="$lag"/>
                          </xsl:call-template>
                        </xsl:otherwise>
                      </xsl:choose>
                    </xsl:attribute>
                  </hlzv:TaskRelation>
                </xsl:for-each>
              </hlzv:Predecessors>
            </xsl:if>
          </hlzv:Task>
        </hlzv:TimeInfo>
      </xsl:if>
      <xsl:if test="$assignments[key('resource', p:ResourceUID)/p:Name]">
        <hlzv:Resources>
          <xsl:for-each select="$assignments[key('resource', p:ResourceUID)/p:Name]">
            <hlzv:Resource Units="{number(concat('0', p:Units))}">
              <xsl:if test="p:Work"><xsl:attribute name="Work"><xsl:value-of select="p:Work"/></xsl:attribute></xsl:if>
              <xsl:value-of select="key('resource', p:ResourceUID)/p:Name"/>
            </hlzv:Resource>
          </xsl:for-each>
        </hlzv:Resources>
      </xsl:if>
      <xsl:if test="normalize-space(p:Notes)">
        <hlzv:BranchResources>
          <hlzv:ResourceItem><hlzv:ASCIIText Name="Notes"><xsl:value-of select="p:Notes"/></hlzv:ASCIIText></hlzv:ResourceItem>
        </hlzv:BranchResources>
      </xsl:if>
      <xsl:variable name="task" select="."/>
      <xsl:variable name="id" select="generate-id()"/>
      <xsl:for-each select="$outlineLinks">
        <xsl:variable name="childIds" select="key('children', $id)/@Task"/>
        <xsl:for-each select="$task">
          <xsl:variable name="children" select="key('taskById', $childIds)[not(p:IsNull = '1')]"/>
          <xsl:if test="$children and p:OutlineLevel">
            <hlzv:SubBranches>
              <xsl:apply-templates select="$children[number(p:OutlineLevel) = number(current()/p:OutlineLevel) + 1]"/>
            </hlzv:SubBranches>
          </xsl:if>
        </xsl:for-each>
      </xsl:for-each>
    </hlzv:Branch>
  </xsl:template>
</xsl:stylesheet>

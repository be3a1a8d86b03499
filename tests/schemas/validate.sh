#!/bin/sh
# Validates the sample package parts against the bundled schemas: every sample in
# tests/data/model must validate, every sample in tests/data/model/invalid must be
# well-formed and fail validation. The schema is chosen by the part's file name.
set -u

root=$(cd "$(dirname "$0")/../.." && pwd)
schemas="$root/resources/XMLSchema"
samples="$root/tests/data/model"
failures=0
checked=0

if ! command -v xmllint >/dev/null 2>&1; then
    echo "xmllint not found (package libxml2-utils)" >&2
    exit 1
fi

schema_for() {
    case "$(basename "$1")" in
    *.styles.xml) echo styles.xsd ;;
    *.filters.xml) echo filters.xsd ;;
    legend*.xml | citations*.xml | bibliographysources*.xml) echo hldocument3.xsd ;;
    *contents*.xml) echo contents.xsd ;;
    *) echo "" ;;
    esac
}

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Runs xmllint and prints its status; its messages go to the given log file.
run_xmllint() {
    xmllint --noout --nonet --schema "$schemas/$2" "$1" >"$3" 2>&1
    echo $?
}

# Checks one sample; the second argument says whether it must be valid.
check() {
    file=$1
    checked=$((checked + 1))
    schema=$(schema_for "$file")
    if [ -z "$schema" ]; then
        fail "$file: no schema for this part name"
        return
    fi
    status=$(run_xmllint "$file" "$schema" "$log")
    if [ "$2" = valid ]; then
        declared=$(xmllint --nonet --xpath 'string(/*/@*[local-name()="noNamespaceSchemaLocation"])' "$file" 2>/dev/null)
        if [ -n "$declared" ] && [ "$declared" != "$schema" ]; then
            fail "$file: names schema $declared, expected $schema"
        fi
        if [ "$status" -ne 0 ]; then
            fail "$file does not validate against $schema:"
            cat "$log" >&2
        fi
    # 3 is xmllint's status for a validation error; anything else means the
    # sample is not well-formed or the schema did not load.
    elif [ "$status" -ne 3 ]; then
        fail "$file: expected a validation error from $schema, xmllint gave status $status:"
        cat "$log" >&2
    fi
}

log=$(mktemp)
trap 'rm -f "$log"' EXIT

for file in "$samples"/*.xml; do
    [ -e "$file" ] && check "$file" valid
done
for file in "$samples"/invalid/*.xml; do
    [ -e "$file" ] && check "$file" invalid
done

if [ "$checked" -eq 0 ]; then
    fail "no samples found in $samples"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures of $checked schema checks failed" >&2
    exit 1
fi
echo "$checked schema checks passed"

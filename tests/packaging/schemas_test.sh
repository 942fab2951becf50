#!/bin/bash
# The schemas against the files they describe: every sample catalogue and every golden discovery
# document validates; edits of them that the schema must catch are rejected, and the catalogue
# forms the programs read as meant are accepted.
#
#   schemas_test.sh SOURCE_DIR
source "$(dirname "$0")/cases.sh"
source_dir=$1
catalogue_schema=$source_dir/schemas/reference-catalogue.xsd
document_schema=$source_dir/schemas/discovery-document.xsd
require_tools xmllint sed

# expect VERDICT CASE SCHEMA FILE: VERDICT is valid, or invalid (well-formed, but against the
# schema).
expect() {
  local verdict=$1 name=$2 schema=$3 file=$4 report
  if report=$(xmllint --noout --schema "$schema" "$file" 2>&1); then
    [ "$verdict" = valid ] || fail_case "$name" "accepted, should be rejected"
  elif [ "$verdict" = valid ]; then
    fail_case "$name" "rejected: $report"
  elif ! grep -q 'Schemas validity error' <<<"$report"; then
    fail_case "$name" "not rejected by the schema: $report"
  fi
}

for catalogue in "$source_dir"/sim/packages/*/reference.xml; do
  expect valid "sample catalogue ${catalogue#"$source_dir"/}" "$catalogue_schema" "$catalogue"
done
for document in "$source_dir"/tests/e2e/golden/*.xml; do
  expect valid "golden document ${document#"$source_dir"/}" "$document_schema" "$document"
done

# Edits of a real file, one a line: verdict | case | sed script (first matches only where it
# says 0,/.../).
# expect_edits SCHEMA BASE_FILE < table
expect_edits() {
  local schema=$1 base=$2 verdict name script edited=$work/edited.xml
  while IFS='|' read -r verdict name script; do
    [ -n "$verdict" ] || continue
    verdict=$(trim "$verdict") name=$(trim "$name") script=$(trim "$script")
    if ! sed -e "$script" "$base" >"$edited" || cmp -s "$base" "$edited"; then
      fail_case "$name" "the edit changed nothing: $script"
      continue
    fi
    expect "$verdict" "$name" "$schema" "$edited"
  done
}

expect_edits "$document_schema" "$source_dir/tests/e2e/golden/emulex-server-discovery.xml" <<'EOF'
invalid | document: fw_item without active_version    | 0,/<active_version /{/<active_version /d}
invalid | document: device without funcnumber         | 0,/<funcnumber /{/<funcnumber /d}
invalid | document: root without type                 | 0,/<type value=""/{/<type value=""/d}
invalid | document: misspelled product_id             | 0,/<product_id /s//<produkt_id /
invalid | document: misspelled fw_item                | 0,/<fw_item>/s//<fw_items>/;0,/<\/fw_item>/s//<\/fw_items>/
invalid | document: busnumber before device_id        | 0,/<busnumber value=""\/>/s///;0,/<device_id /s//<busnumber value=""\/><device_id /
invalid | document: another root version             | s/version="2.0.0.0"/version="2.0"/
invalid | document: an action of another name         | 0,/"upgrade"/s//"update"/
invalid | document: an element without its value      | 0,/<duration value="120"\/>/s//<duration\/>/
invalid | document: text inside an element            | 0,/<message value=""\/>/s//<message value="">note<\/message>/
invalid | document: a busnumber with a value          | 0,/<busnumber value=""/s//<busnumber value="3"/
invalid | document: an element the program never writes | 0,/<\/fw_item>/s//<checksum value=""\/><\/fw_item>/
valid   | document: a device without firmware items   | /<fw_item>/,/<\/fw_item>/d
valid   | document: no devices                        | /<devices>/,/<\/devices>/c\  <devices/>
EOF

expect_edits "$catalogue_schema" "$source_dir/sim/packages/emulex/reference.xml" <<'EOF'
valid   | catalogue: a version on the root            | s/<vantor_fchba_reference>/<vantor_fchba_reference version="12.8.614.23-1">/
valid   | catalogue: without command lines            | /_app_path>/d
valid   | catalogue: devices before the command lines | /<discovery_app_path>/{h;d};/<\/devices>/G
valid   | catalogue: a comment among the values       | 0,/<model /s//<!-- from the vendor's list --><model /
valid   | catalogue: values in another order          | 0,/<type value="[^"]*"\/>/{/<type /d};0,/<duration /s//<type value="Emulex FC HBA"\/><duration /
valid   | catalogue: a device with its id alone       | /<device_id value="10DF.F180.10DF.F180"\/>/,/<\/device>/{/<type\|<model\|<firmware\|<bios\|<boot\|<duration/d}
invalid | catalogue: misspelled root                  | s/vantor_fchba_reference>/vantor_fchba_references>/g
invalid | catalogue: misspelled device_id element     | 0,/<device_id /s//<deviceid /
invalid | catalogue: misspelled value attribute       | 0,/<model value=/s//<model valeu=/
invalid | catalogue: a device without device_id       | 0,/<device_id [^>]*>/s///
invalid | catalogue: a device id of three groups      | s/10DF.F100.10DF.F100/10DF.F100.10DF/
invalid | catalogue: a device id with a letter O      | s/10DF.F100.10DF.F100/10DF.F1OO.10DF.F100/
invalid | catalogue: firmware given twice             | 0,/<firmware value="2.02A0"\/>/s//&<firmware value="2.02A1"\/>/
invalid | catalogue: firmware as element text         | 0,/<firmware value="\([^"]*\)"\/>/s//<firmware>\1<\/firmware>/
invalid | catalogue: a version with a trailing blank  | s/"2.02A0"/"2.02A0 "/
invalid | catalogue: a duration in words              | 0,/<duration value="120"/s//<duration value="2 minutes"/
invalid | catalogue: an element the program ignores   | s#<devices>#<vendor value="Emulex"/><devices>#
invalid | catalogue: a device outside devices         | s#<devices>#<device><device_id value="10DF.F100.10DF.F100"/></device><devices>#
invalid | catalogue: two devices lists                | s#</devices>#</devices><devices><device><device_id value="10DF.F100.10DF.F101"/></device></devices>#
invalid | catalogue: no devices                       | /<devices>/,/<\/devices>/d
invalid | catalogue: empty devices                    | /<devices>/,/<\/devices>/c\  <devices/>
invalid | catalogue: a file-name-unsafe version       | s#<vantor_fchba_reference>#<vantor_fchba_reference version="1/2">#
EOF

finish

#!/bin/sh
# Every picture the code asks for by name, as a literal or through the reference icon tables, is in resources/
# (looked up as Image::named does: the name with or without its type, at the top or in images/).
cd "$(dirname "$0")/../.." || exit 1
names=$( (grep -rhoE 'Image::named\("[^"]+"' src | sed 's/.*("//; s/"$//'
          grep -rhoE '"object_[a-z_]+"' src/model | tr -d '"') | grep -v '/$' | sort -u)
[ -n "$names" ] || { echo "no image names found"; exit 1; }
missing=0
for name in $names; do
    found=
    for folder in resources resources/images; do
        for file in "$folder/$name" "$folder/$name".png "$folder/$name".tiff "$folder/$name".tif "$folder/$name".jpg \
                    "$folder/$name".jpeg "$folder/$name".gif "$folder/$name".ico "$folder/$name".bmp; do
            [ -f "$file" ] && found=$file && break 2
        done
    done
    if [ -z "$found" ]; then
        echo "missing image: $name"
        missing=1
    fi
done
exit $missing

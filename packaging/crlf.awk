# Copies a text file with CR LF line ends: awk -v out=COPY -f crlf.awk FILE
{ printf "%s\r\n", $0 > out }

@ECHO OFF
REM ZEFI Z-disk 2026
START C:\ZEFI\Zefiwin.exe -fC:\ZEFI\zefi6.cfg -dZDISK

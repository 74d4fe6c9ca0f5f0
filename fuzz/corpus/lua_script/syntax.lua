function f( x = 
